// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/password_confirm_dlg.h"

#include <QLabel>
#include <QLineEdit>

#include "app/dialog_frame.h"
#include "app/password_dlg.h"
#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"

namespace tavix {

// Compares a typed password with an expected one and closes as accepted only when they match. Ask
// stores the expected text and runs the dialog modally; OK leads to the accept override, which
// decides whether the dialog may end.
CPasswordConfirmDlg::CPasswordConfirmDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Txt(text_ids::kVerifyPassword));
  CDialogUnits units = FixDialogSize(*this, 198, 28);
  auto* label = new QLabel(Txt(text_ids::kVerifyPassword), this);
  label->setObjectName("label");
  label->setGeometry(units.Rect(7, 10, 71, 8));
  edit_ = new QLineEdit(this);
  edit_->setObjectName("password");
  edit_->setGeometry(units.Rect(86, 7, 40, 14));
  // This limits the entry to 8 characters, so an expected text of 9 could never be matched.
  MakePasswordEdit(*edit_);
  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 141, 7, 50, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &CPasswordConfirmDlg::accept);
  edit_->setFocus();
}

int CPasswordConfirmDlg::Ask(const std::string& expected) {
  expected_ = expected;
  return exec();
}

void CPasswordConfirmDlg::accept() {
  // Byte for byte and case-sensitive; a mismatch keeps the dialog open.
  if (edit_->text().toStdString() != expected_) {
    TheApp().MessageBoxId(text_ids::kPasswordsDiffer, MsgButtons::kOk);
    return;
  }
  // Only this base call ends exec(), and its Accepted is what Ask returns.
  QDialog::accept();
}

}  // namespace tavix
