// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks for a password once more and stays open until it matches the expected one
// or the user cancels.
#include <QDialog>
#include <string>

class QLineEdit;

namespace tavix {

class CPasswordConfirmDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CPasswordConfirmDlg(QWidget* parent = nullptr);
  // Shows the dialog modally; QDialog::Accepted once the typed text equals expected.
  int Ask(const std::string& expected);
  void SetExpected(const std::string& expected) { expected_ = expected; }

 public slots:
  void accept() override;

 private:
  QLineEdit* edit_;
  std::string expected_;
};

}  // namespace tavix
