// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a text (a version history) line by line, scrolled to its last line.
#include <QDialog>
#include <string>

class QListWidget;

namespace tavix {

class CVersionTextDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CVersionTextDlg(QWidget* parent = nullptr);
  // Fills the list: every carriage return or line feed ends a line, empty lines are
  // dropped, and the last line is made current.
  void SetText(const std::string& text);
  QListWidget* Lines() const { return lines_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QListWidget* lines_;
};

}  // namespace tavix
