// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialog_units.h"

#include <QFontMetrics>

namespace tavix {
namespace {

// a * b / c rounded to the nearest integer.
int MulDivRounded(int a, int b, int c) {
  // Halves round away from zero: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -42 gives -11. c must be
  // positive.
  long long product = static_cast<long long>(a) * b;
  long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

constexpr int kClassicBaseWidth = 6;

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int total = metrics.horizontalAdvance(letters);
  // Rounds total / 52 in two steps: a total of 338 gives 338 / 26 = 13, then (13 + 1) / 2 = 7.
  baseWidth_ = qMax(1, (total / 26 + 1) / 2);
  baseHeight_ = qMax(1, metrics.height());
}

int CDialogUnits::X(int units) const { return MulDivRounded(units, baseWidth_, 4); }

int CDialogUnits::Y(int units) const { return MulDivRounded(units, baseHeight_, 8); }

QRect CDialogUnits::Rect(int x, int y, int width, int height) const {
  // Convert the edges, not the sizes, so neighbouring controls stay flush.
  int left = X(x), top = Y(y);
  return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QSize CDialogUnits::Size(int width, int height) const { return QSize(X(width), Y(height)); }

int CDialogUnits::ScalePixelsX(int pixels) const { return MulDivRounded(pixels, baseWidth_, kClassicBaseWidth); }

}  // namespace tavix
