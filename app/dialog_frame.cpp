// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialog_frame.h"

namespace tavix {

CDialogUnits FixDialogSize(QDialog& dialog, int width, int height) {
  CDialogUnits units(dialog.font());
  dialog.setFixedSize(units.Size(width, height));
  return units;
}

QPushButton* MakeButton(QWidget* parent, const CDialogUnits& units, const QString& text, int x, int y,
                        int width, int height, bool isDefault) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(units.Rect(x, y, width, height));
  button->setDefault(isDefault);
  return button;
}

void FitCaption(QWidget& control) {
  // Starting from the parent's font lets a repeated call begin at full size instead of shrinking
  // further.
  QFont font = control.parentWidget() ? control.parentWidget()->font() : control.font();
  const qreal full = font.pointSizeF();
  control.setFont(font);
  if (full <= 0) return;  // a pixel-sized font: leave it
  // Goes down in quarter points to 80 percent at most: 10 pt stops at 8 pt, even if the caption is
  // still too wide.
  for (qreal size = full; control.sizeHint().width() > control.width() && size > full * 0.8;) {
    size -= 0.25;
    font.setPointSizeF(size);
    control.setFont(font);
  }
}

}  // namespace tavix
