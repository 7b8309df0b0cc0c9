// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/language_dlg.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "app/dialog_frame.h"
#include "app/kind_pictures.h"
#include "app/qt_text.h"
#include "generated/text_ids.h"

namespace tavix {

// Offers German and English as two radio buttons beside their flags and hands the choice back as
// the button's id in group_. A caller sets the choice before exec() and reads it after OK; Cancel
// leaves the value that SetChoice stored. The ids are this dialog's own constants, which the
// caller translates into its language setting.
CLanguageDlg::CLanguageDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Txt(text_ids::kLanguageTitle));
  CDialogUnits units = FixDialogSize(*this, 186, 83);

  auto* frame = new QGroupBox(Txt(text_ids::kLanguageGroup), this);
  frame->setGeometry(units.Rect(7, 7, 120, 69));
  auto* german = new QRadioButton(Txt(text_ids::kGermanChoice), this);
  german->setObjectName("german");
  german->setGeometry(units.Rect(13, 24, 75, 10));
  auto* english = new QRadioButton(Txt(text_ids::kEnglishChoice), this);
  english->setObjectName("english");
  english->setGeometry(units.Rect(13, 48, 73, 10));
  group_ = new QButtonGroup(this);
  group_->addButton(german, kGerman);
  group_->addButton(english, kEnglish);

  auto* germanFlag = new QLabel(this);
  germanFlag->setPixmap(GermanFlag());
  germanFlag->move(units.X(91), units.Y(19));
  // No layout manages the label, so it has to take the size of its picture itself.
  germanFlag->adjustSize();
  auto* englishFlag = new QLabel(this);
  englishFlag->setPixmap(EnglishFlag());
  englishFlag->move(units.X(91), units.Y(44));
  englishFlag->adjustSize();

  QPushButton* ok = MakeButton(this, units, Txt(text_ids::kOk), 129, 7, 50, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &CLanguageDlg::accept);
  QPushButton* cancel = MakeButton(this, units, Txt(text_ids::kDialogCancel), 129, 24, 50, 14);
  cancel->setObjectName("cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CLanguageDlg::SetChoice(int choice) {
  choice_ = choice;
  // An id without a button, such as -1, checks nothing and leaves an earlier check in place.
  if (QAbstractButton* button = group_->button(choice)) button->setChecked(true);
}

void CLanguageDlg::accept() {
  // Read before the base class ends exec(); with no button checked the id is -1.
  choice_ = group_->checkedId();
  QDialog::accept();
}

}  // namespace tavix
