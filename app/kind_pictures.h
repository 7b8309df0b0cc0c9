// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of the device kinds, the program icon and the flags. The kind
// pictures are compiled in; a file of the kind's name in res/ beside the program
// replaces one.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "cable/device_record.h"  // kKindCount

namespace tavix {

inline constexpr int kKindPictureSize = 48;

// The replacement file of a kind's picture, as a name relative to the program's
// folder ("\res\unknown.bmp"); empty for a kind out of range.
const char* KindPictureReplacementName(int kind);

// The picture of a kind: the replacement file when it exists and holds a picture Qt
// can read, else the built-in one; white is transparent. A kind out of range gets
// the picture of kind 0, so picture and kind never slip apart.
QPixmap KindPicture(int kind);
// The built-in picture alone, as drawn.
QImage BuiltInKindPicture(int kind);

QIcon ProgramIcon();
QPixmap GermanFlag();
QPixmap EnglishFlag();

}  // namespace tavix
