// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings dialog of a LAN adapter (dialog 150): a window over CLanSettingsModel,
// which fills the fields from the LAN answer list and runs Apply and the factory reset.
#include <QDialog>

#include "session/lan_settings_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavix {

class CDevice;

class CLanSettingsDlg : public QDialog {
  Q_OBJECT

 public:
  // Opens on the device (normally the window's current device) with the answers of the
  // last search; the device takes the name of its answer.
  CLanSettingsDlg(CDevice* device, const std::vector<LanAnswer>& answers, QWidget* parent = nullptr);

  const CLanSettingsModel& Model() const { return model_; }

 private:
  void MakeControls();
  void ShowModel();
  void ReadFields();
  void OnDhcpClicked();
  void OnApply();
  void OnFactoryDefaults();
  // kLanDialogSearchAgain ends with that code, anything else as cancelled.
  void EndWith(int result);
  // Cancel and Escape end with the cancel result.
  void reject() override;

  CLanSettingsModel model_;
  QLabel* currentDevice_ = nullptr;
  QLabel* currentName_ = nullptr;
  QLabel* currentIp_ = nullptr;
  QCheckBox* dhcp_ = nullptr;
  QLineEdit* ipAddress_ = nullptr;
  QLineEdit* subnetMask_ = nullptr;
  QLineEdit* gateway_ = nullptr;
  QLineEdit* name_ = nullptr;
  QString shownName_;  // the name as the dialog showed it
};

// Opens the dialog modally on the application's current device and its LAN answers;
// kLanDialogSearchAgain when settings or the factory reset were sent and the devices
// should be searched again, else kLanDialogCancelled.
int RunLanSettingsDialog(QWidget* parent);

}  // namespace tavix
