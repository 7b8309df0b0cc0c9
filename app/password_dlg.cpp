// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/password_dlg.h"

#include <QLabel>
#include <QLineEdit>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "core/fixed_texts.h"
#include "generated/text_ids.h"

namespace tavix {

// Sets up a line edit for passwords and builds the prompt dialog around one. The confirmation
// dialog uses the same setup, so both entries share the masking and the length limit. The prompt
// judges nothing itself: OK and Cancel only set the result of exec(), and the typed text is then
// read through Password().
void MakePasswordEdit(QLineEdit& edit) {
  edit.setEchoMode(QLineEdit::Password);
  edit.setMaxLength(kPasswordMaxLength);
  edit.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  edit.setContextMenuPolicy(Qt::NoContextMenu);
}

CPasswordDlg::CPasswordDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Txt(text_ids::kPasswordPrompt));
  CDialogUnits units = FixDialogSize(*this, 186, 47);
  label_ = new QLabel(this);
  label_->setObjectName("label");
  label_->setGeometry(units.Rect(7, 7, 95, 8));
  edit_ = new QLineEdit(this);
  edit_->setObjectName("password");
  edit_->setGeometry(units.Rect(7, 26, 119, 14));
  MakePasswordEdit(*edit_);
  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 129, 7, 50, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  QPushButton* cancel = MakeButton(this, units, Fixed(fixed::kPasswordCancel), 129, 24, 50, 14);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  edit_->setFocus();
}

void CPasswordDlg::SetLabel(const QString& label) { label_->setText(label); }

// The limit counts characters, but the result is UTF-8 bytes: eight umlauts come back as 16 bytes.
std::string CPasswordDlg::Password() const { return edit_->text().toStdString(); }

}  // namespace tavix
