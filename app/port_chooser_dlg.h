// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets the user choose the port for PPI boot off: USB or COM1 to COM256; for the
// recovery of a cable, a COM port and the kind of the device on it.
#include <QDialog>
#include <optional>

class QComboBox;

namespace tavix {

class CPortChooserDlg : public QDialog {
  Q_OBJECT

 public:
  // The dialog's result: the entry index (0 USB, n COMn), -1 when OK was pressed
  // without a choice, kCancelled when cancelled.
  static constexpr int kNoChoice = -1;
  static constexpr int kCancelled = 257;
  static constexpr int kEntryCount = 257;

  enum class Purpose { kPpiBootOff, kRecovery };

  explicit CPortChooserDlg(QWidget* parent = nullptr, Purpose purpose = Purpose::kPpiBootOff);
  QComboBox* Ports() const { return ports_; }
  // For a recovery: first "as reported", then every kind of the table; else null.
  QComboBox* Kinds() const { return kinds_; }
  // The kind chosen; none for "as reported" and without the list.
  std::optional<int> ChosenKind() const;

 public slots:
  void accept() override;
  void reject() override;

 private:
  // Each COM entry's path and state as a tooltip; a taken port cannot be chosen.
  void MarkComPorts();

  QComboBox* ports_;
  QComboBox* kinds_ = nullptr;
};

}  // namespace tavix
