// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TeleService function switch: a button that switches the cable's TeleService
// function on or off (the cable restarts), and the way on to the parameter dialog,
// open only while the function is on.
#include <QDialog>
#include <functional>

class QPushButton;

namespace tavix {

class CDevice;

class CTsSwitchDlg : public QDialog {
  Q_OBJECT

 public:
  CTsSwitchDlg(const CDevice& device, QWidget* parent = nullptr);
  // The wait for the cable's restart after a switch; tests keep it out of their time.
  void SetPauseFunction(std::function<void(int ms)> pause) { pause_ = std::move(pause); }
  // Reads the function's state ('F' '?') into the buttons.
  void Load();
  bool TsOn() const { return tsOn_; }

 private:
  void OnSwitch();
  void OnParameterize();
  void ShowState();

  const CDevice& device_;
  std::function<void(int ms)> pause_;
  bool tsOn_ = false;
  QPushButton* switch_ = nullptr;
  QPushButton* parameterize_ = nullptr;
};

// Parameterize for the kinds without a parameter choice: kinds 3 and 4 go to the
// parameter dialog at once, the others through the switch.
void RunTsSwitchDialog(const CDevice& device, QWidget* parent, std::function<void(int ms)> pause = {});

}  // namespace tavix
