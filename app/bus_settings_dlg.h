// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bus settings dialog (dialog 166): a window over CBusSettingsModel. It reads the
// cable's settings before it shows itself and writes them on OK.
#include <QDialog>

#include "cable/bus_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tavix {

class CDevice;

class CBusSettingsDlg : public QDialog {
  Q_OBJECT

 public:
  CBusSettingsDlg(const CDevice& device, QWidget* parent = nullptr);
  // Reads the cable's settings into the controls; false (after the read's message)
  // when the dialog must not open.
  bool Load();
  const CBusSettingsModel& Model() const { return model_; }

 public slots:
  void accept() override;

 private:
  void MakeControls();
  void ShowModel();
  void ReadControls();

  const CDevice& device_;
  CBusSettingsModel model_;
  QCheckBox* usePcConfig_ = nullptr;
  QComboBox* baud_ = nullptr;
  QComboBox* highest_ = nullptr;
  QCheckBox* onlyMaster_ = nullptr;
  QComboBox* profile_ = nullptr;
  QLineEdit* localAddress_ = nullptr;
  QComboBox* protocol_ = nullptr;
  QComboBox* boot_ = nullptr;
};

// The bus settings of the current device, modally: nothing without one, and nothing
// more than the read's message when the cable's settings cannot be read.
void RunBusSettingsDialog(QWidget* parent);

}  // namespace tavix
