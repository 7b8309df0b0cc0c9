// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets the user choose the program's language.
#include <QDialog>

class QButtonGroup;

namespace tavix {

class CLanguageDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kGerman = 0;
  static constexpr int kEnglish = 1;

  explicit CLanguageDlg(QWidget* parent = nullptr);
  // The choice the radio buttons show when the dialog opens (-1: none).
  void SetChoice(int choice);
  // The choice read when the dialog ended with OK.
  int Choice() const { return choice_; }

 public slots:
  void accept() override;

 private:
  int choice_ = -1;
  QButtonGroup* group_;
};

}  // namespace tavix
