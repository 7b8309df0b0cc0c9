// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/power_cycle_wait_dlg.h"

#include <QLabel>

#include "app/dialog_frame.h"
#include "app/qt_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

// Tells the user at which port the cable is awaited and passes a cancel on to the waiting thread
// through a shared atomic flag. Button, Escape and closing the window all end in reject, which
// raises that flag.
CPowerCycleWaitDlg::CPowerCycleWaitDlg(const std::string& where, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Txt(text_ids::kRecoverMenu).remove(QStringLiteral("...")));
  CDialogUnits units = FixDialogSize(*this, 200, 58);
  auto* text = new QLabel(ToQt(FormatText(LoadText(text_ids::kWaitingForBootLoader), where.c_str())), this);
  text->setObjectName("request");
  text->setWordWrap(true);
  text->setGeometry(units.Rect(7, 7, 186, 26));
  QPushButton* cancel = MakeButton(this, units, Txt(text_ids::kDialogCancel), 143, 37, 50, 14, true);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &CPowerCycleWaitDlg::reject);
}

void CPowerCycleWaitDlg::reject() {
  // The flag is not lowered again, so each wait needs a new dialog.
  givenUp_->store(true);
  QDialog::reject();
}

}  // namespace tavix
