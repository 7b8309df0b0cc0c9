// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/kind_pictures.h"

#include <QBitmap>
#include <QFile>

#include "core/paths.h"

namespace tavix {
namespace {

// Supplies the device kind pictures, the program icon and the flags from compiled-in resources.
// KindPicture first brings the kind into range, then tries the file this table names, falls back
// to the built-in picture and last makes white transparent. The table is indexed by kind, so its
// order must follow the kind numbers.
constexpr const char* kReplacementNames[kKindCount] = {
    "\\res\\unknown.bmp", "\\res\\finch.bmp",  "\\res\\heron.bmp", "\\res\\osprey.bmp", "\\res\\merlin.bmp",
    "\\res\\plover.bmp",  "\\res\\egret.bmp", "\\res\\wren.bmp",  "\\res\\kestrel.bmp",
};

int ValidKind(int kind) { return kind >= 0 && kind < kKindCount ? kind : 0; }

}  // namespace

const char* KindPictureReplacementName(int kind) {
  return kind >= 0 && kind < kKindCount ? kReplacementNames[kind] : "";
}

QImage BuiltInKindPicture(int kind) {
  return QImage(QStringLiteral(":/pictures/kind%1.bmp").arg(ValidKind(kind)));
}

QPixmap KindPicture(int kind) {
  kind = ValidKind(kind);
  QImage image;
  QString replacement = QString::fromStdString(ProgramFilePath(kReplacementNames[kind]));
  if (QFile::exists(replacement)) image.load(replacement);
  // A missing file and one that Qt cannot decode both leave the image null.
  if (image.isNull()) image = BuiltInKindPicture(kind);
  QPixmap pixmap = QPixmap::fromImage(image);
  // MaskInColor makes the pixels that match the colour transparent; an off-white pixel stays
  // opaque.
  pixmap.setMask(pixmap.createMaskFromColor(Qt::white, Qt::MaskInColor));
  return pixmap;
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/pictures/program.png")); }

QPixmap GermanFlag() { return QPixmap(QStringLiteral(":/pictures/flag_de.png")); }

QPixmap EnglishFlag() { return QPixmap(QStringLiteral(":/pictures/flag_en.png")); }

}  // namespace tavix
