// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the dialogs: a fixed client size and control rectangles given
// in dialog units of the dialog's own font.
#include <QDialog>
#include <QPushButton>

#include "app/dialog_units.h"

namespace tavix {

// Gives the dialog its fixed size in dialog units and returns the converter.
CDialogUnits FixDialogSize(QDialog& dialog, int width, int height);

// A push button placed in dialog units; the default button is the one Enter presses.
QPushButton* MakeButton(QWidget* parent, const CDialogUnits& units, const QString& text, int x, int y,
                        int width, int height, bool isDefault = false);

// Desktop fonts run wider than the classic dialog font in places, and buttons have
// wider margins: a caption that does not fit its control is drawn a little smaller
// (down to 80 % of the dialog font) rather than cut off.
void FitCaption(QWidget& control);

}  // namespace tavix
