// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks for a password (the Bootstrap command's service password). The typed text
// is hidden and at most 8 characters long.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

namespace tavix {

inline constexpr int kPasswordMaxLength = 8;

class CPasswordDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CPasswordDlg(QWidget* parent = nullptr);
  // A line above the edit (empty for the Bootstrap command).
  void SetLabel(const QString& label);
  // What was typed; meant for a comparison, never for display.
  std::string Password() const;

 private:
  QLabel* label_;
  QLineEdit* edit_;
};

// Makes a line edit fit for a password: hidden, no copying, no input history.
void MakePasswordEdit(QLineEdit& edit);

}  // namespace tavix
