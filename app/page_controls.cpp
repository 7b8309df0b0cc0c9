// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/page_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "app/qt_text.h"

namespace tavix {
namespace {

// Returns the control in its own type, so callers need no cast. A null name leaves the object name
// unset, as for groups and labels.
template <typename Control>
Control* Place(Control* control, const CDialogUnits& units, const char* name, const QRect& rect) {
  if (name) control->setObjectName(name);
  control->setGeometry(units.Rect(rect.x(), rect.y(), rect.width(), rect.height()));
  return control;
}

}  // namespace

QGroupBox* MakeGroup(QWidget* page, const CDialogUnits& units, const QString& text, const QRect& rect) {
  auto* group = Place(new QGroupBox(text, page), units, nullptr, rect);
  group->lower();  // the controls inside it stay clickable
  return group;
}

QLabel* MakePageLabel(QWidget* page, const CDialogUnits& units, const QString& text, const QRect& rect) {
  return Place(new QLabel(text, page), units, nullptr, rect);
}

QComboBox* MakePageList(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect) {
  return Place(new QComboBox(page), units, name, rect);
}

QLineEdit* MakePageEdit(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect) {
  return Place(new QLineEdit(page), units, name, rect);
}

QCheckBox* MakePageCheck(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect) {
  return Place(new QCheckBox(page), units, name, rect);
}

QRadioButton* MakePageRadio(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect) {
  return Place(new QRadioButton(page), units, name, rect);
}

void FillList(QComboBox& list, const std::vector<std::string>& entries) {
  // Has to be read before clear, which drops the selection.
  const int selected = list.currentIndex();
  list.clear();
  for (const std::string& entry : entries) list.addItem(ToQt(entry));
  // QComboBox selects the first entry added to an empty list by itself, so even an earlier -1 has
  // to be set again.
  SelectEntry(list, selected);
}

// With five entries, 4 is selected, while 5 and -1 both clear the selection.
void SelectEntry(QComboBox& list, int index) { list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1); }

}  // namespace tavix
