// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Tuning dialog (dialog 171): the cable's special options, its error list and two
// service buttons, a window over the Tuning exchanges of the core.
#include <QDialog>

#include "cable/tuning_options.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tavix {

class CDevice;

class CTuningDlg : public QDialog {
  Q_OBJECT

 public:
  // device may be null: each exchange then shows its diagnostic.
  explicit CTuningDlg(const CDevice* device, QWidget* parent = nullptr);
  // Reads the error list and the options into the controls (the dialog's opening).
  void Load();
  const STuningValues& Values() const { return values_; }

 public slots:
  void accept() override;

 private:
  void MakeControls();
  void ShowValues();
  void ReadControls();
  void OnDelayFinished();
  void OnWrenOff();
  void OnSendReset();

  const CDevice* device_;
  STuningValues values_;
  QLineEdit* delay_ = nullptr;
  QCheckBox* hmi_ = nullptr;
  QCheckBox* a20_ = nullptr;
  QCheckBox* showErrors_ = nullptr;
  QListWidget* errors_ = nullptr;
  QRadioButton* boot_[4] = {};
  QRadioButton* language_[2] = {};
  QPushButton* wrenOff_ = nullptr;
};

}  // namespace tavix
