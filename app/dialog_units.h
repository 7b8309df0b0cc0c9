// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Positions and sizes of the windows are given in dialog units: a quarter of the
// dialog font's average character width across, an eighth of its height down.
// Converting them with the font really used keeps the windows' proportions and
// leaves room for their texts whatever font the desktop gives.
#include <QFont>
#include <QRect>

namespace tavix {

class CDialogUnits {
 public:
  explicit CDialogUnits(const QFont& font);
  // Base units of a font: average width of the 52 Latin letters, and line height.
  CDialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int width, int height) const;
  QSize Size(int width, int height) const;

  // A length the layouts give in pixels for the classic 8-point dialog font,
  // scaled to this font (its base width is 6 pixels).
  int ScalePixelsX(int pixels) const;

  int BaseWidth() const { return baseWidth_; }
  int BaseHeight() const { return baseHeight_; }

 private:
  int baseWidth_;
  int baseHeight_;
};

}  // namespace tavix
