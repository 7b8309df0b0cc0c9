// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "What do you want to parameterize?": the bus settings, or the TeleService function
// (kind 2), or the LAN settings (kinds 5 and 6).
#include <QDialog>

namespace tavix {

class CDevice;

class CParamChoiceDlg : public QDialog {
  Q_OBJECT

 public:
  // Ends with kSearchAgain when the LAN settings were sent (the adapters are searched
  // again), with the LAN settings dialog's cancel result 2 when it was cancelled, else 0.
  static constexpr int kSearchAgain = 100;

  CParamChoiceDlg(const CDevice& device, QWidget* parent = nullptr);

 private:
  void OnBusSettings();
  void OnSecondChoice();

  const CDevice& device_;
};

}  // namespace tavix
