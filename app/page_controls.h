// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls of the parameter pages, placed in dialog units of the page's font: group
// boxes, labels, drop-down lists, edits, check boxes. Each control gets an object name,
// by which tests and the pages themselves find it.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <string>
#include <vector>

#include "app/dialog_units.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace tavix {

QGroupBox* MakeGroup(QWidget* page, const CDialogUnits& units, const QString& text, const QRect& rect);
QLabel* MakePageLabel(QWidget* page, const CDialogUnits& units, const QString& text, const QRect& rect);
QComboBox* MakePageList(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect);
QLineEdit* MakePageEdit(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect);
QCheckBox* MakePageCheck(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect);
QRadioButton* MakePageRadio(QWidget* page, const CDialogUnits& units, const char* name, const QRect& rect);

// Replaces the list's entries; the selection is set by SelectEntry.
void FillList(QComboBox& list, const std::vector<std::string>& entries);
// Selects an entry by index; an index the list lacks leaves it without a selection.
void SelectEntry(QComboBox& list, int index);

}  // namespace tavix
