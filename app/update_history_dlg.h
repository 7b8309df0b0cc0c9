// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update history in a window: one row per update from the window or the terminal,
// the newest first, and a line about what could not be shown.
#include <QDialog>
#include <string>

class QLabel;
class QTableWidget;

namespace tavix {

class CUpdateHistoryDlg : public QDialog {
  Q_OBJECT

 public:
  // Reads the history file at path (the installed one by default).
  explicit CUpdateHistoryDlg(const std::string& path, QWidget* parent = nullptr);
  QTableWidget* Table() const { return table_; }
  QLabel* Note() const { return note_; }

 private:
  QTableWidget* table_;
  QLabel* note_;
};

}  // namespace tavix
