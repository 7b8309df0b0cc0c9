// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ts_switch_dlg.h"

#include <QPushButton>
#include <chrono>
#include <thread>

#include "app/dialog_frame.h"
#include "app/param_dlg.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "generated/text_ids.h"
#include "session/ts_switch_commands.h"

namespace tavix {

// Runs the dialog that switches the cable's TeleService function and leads on to its parameters.
// RunTsSwitchDialog builds it, calls Load to query the state and then shows it, while modem kinds
// skip it altogether. The state lives in tsOn_, and ShowState derives the switch's caption and the
// access to the parameters from it after each change.
CTsSwitchDlg::CTsSwitchDlg(const CDevice& device, QWidget* parent)
    : QDialog(parent),
      device_(device),
      pause_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {
  setWindowTitle({});
  CDialogUnits units = FixDialogSize(*this, 108, 70);
  switch_ = MakeButton(this, units, Txt(text_ids::kTsFunctionOn), 7, 7, 94, 14);
  switch_->setObjectName("switch");
  switch_->setEnabled(false);  // until the state is known
  parameterize_ = MakeButton(this, units, Txt(text_ids::kParameterizeAdapter), 7, 27, 94, 14);
  parameterize_->setObjectName("parameterize");
  QPushButton* close = MakeButton(this, units, Txt(text_ids::kClose), 7, 49, 94, 14, true);
  close->setObjectName("close");
  connect(switch_, &QPushButton::clicked, this, &CTsSwitchDlg::OnSwitch);
  connect(parameterize_, &QPushButton::clicked, this, &CTsSwitchDlg::OnParameterize);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// ShowState is left out when no answer came: tsOn_ is still false then, and it would close the
// parameterize button.
void CTsSwitchDlg::Load() {
  // A cable that does not tell its state keeps the switch closed and the way on open.
  if (const std::optional<bool> on = QueryTsFunction(device_.Record().port)) {
    // An answer of "off" is a known state too: the switch opens, and the parameters stay closed
    // until the function is on.
    tsOn_ = *on;
    switch_->setEnabled(true);
    ShowState();
  }
}

void CTsSwitchDlg::ShowState() {
  // The switch names what a click does.
  switch_->setText(Txt(tsOn_ ? text_ids::kTsFunctionOff : text_ids::kTsFunctionOn));
  parameterize_->setEnabled(tsOn_);
}

void CTsSwitchDlg::OnSwitch() {
  // The returned state is taken over instead of assuming that the switch worked, so the buttons
  // follow what the command reports.
  tsOn_ = SwitchTsFunction(device_.Record().port, device_.GetKind(), tsOn_, pause_);
  ShowState();
}

void CTsSwitchDlg::OnParameterize() {
  RunParameterizeDialog(device_, this);
  // The dialog closes once the parameter dialog returns, whatever its outcome.
  accept();
}

void RunTsSwitchDialog(const CDevice& device, QWidget* parent, std::function<void(int ms)> pause) {
  if (ProfileOf(device.GetKind()).modem) {
    RunParameterizeDialog(device, parent);
    return;
  }
  CTsSwitchDlg dialog(device, parent);
  // An empty function keeps the sleeping default from the constructor; calling an empty one would
  // throw.
  if (pause) dialog.SetPauseFunction(std::move(pause));
  dialog.Load();
  dialog.exec();
}

}  // namespace tavix
