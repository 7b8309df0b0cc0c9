// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_dlg.h"

#include <QLabel>
#include <QPainter>

#include "app/dialog_frame.h"
#include "app/kind_pictures.h"
#include "app/qt_text.h"
#include "app/version_text_dlg.h"
#include "core/fixed_texts.h"
#include "core/oem_logo.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

// Turns the loaded logo into an image once and paints it behind the about box's child widgets. The
// constructor converts the pixels through LogoToImage and keeps only the image and its position,
// so paintEvent never goes back to the logo object. Without a usable logo the image stays null and
// nothing extra is drawn. The history text is fetched only when the info button is pressed.
QImage LogoToImage(const COemLogo& logo, QPoint& position) {
  OemLogoPixels pixels = logo.VisiblePixels();
  if (pixels.width <= 0 || pixels.height <= 0) return {};
  QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < pixels.width; ++x) {
      line[x] = pixels.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width) + static_cast<std::size_t>(x)];
    }
  }
  // The visible part keeps its vertical place: with pixels.top at 5 the image lands at y = 47 + 5
  // = 52.
  position = QPoint(CAboutDlg::kLogoX, CAboutDlg::kLogoY + pixels.top);
  return image;
}

}  // namespace

CAboutDlg::CAboutDlg(const COemLogo* logo, std::function<std::string()> programHistory, QWidget* parent)
    : QDialog(parent), programHistory_(std::move(programHistory)) {
  setWindowTitle(Txt(text_ids::kAboutTitle));
  CDialogUnits units = FixDialogSize(*this, 235, 97);

  auto* icon = new QLabel(this);
  icon->setObjectName("icon");
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  icon->move(units.X(11), units.Y(17));
  icon->adjustSize();

  auto* version = new QLabel(Fixed(fixed::kAboutVersion), this);
  version->setObjectName("version");
  version->setGeometry(units.Rect(40, 10, 119, 8));

  QPushButton* ok = MakeButton(this, units, Fixed(fixed::kOk), 178, 7, 50, 14, true);
  ok->setObjectName("ok");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  QPushButton* info = MakeButton(this, units, Fixed(fixed::kAboutInfoButton), 178, 25, 50, 14);
  info->setObjectName("info");
  connect(info, &QPushButton::clicked, this, &CAboutDlg::OnInfo);

  if (logo && logo->IsLoaded()) logoImage_ = LogoToImage(*logo, logoPosition_);
}

void CAboutDlg::OnInfo() {
  // Calling an unset std::function would throw, so a missing callback counts as an empty history
  // and no viewer opens.
  std::string history = programHistory_ ? programHistory_() : std::string();
  if (history.empty()) return;
  CVersionTextDlg viewer(this);
  viewer.SetText(history);
  viewer.exec();
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
  // The base class paints first, so that the logo ends up on top of what it draws.
  QDialog::paintEvent(event);
  if (logoImage_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(logoPosition_, logoImage_);
}

}  // namespace tavix
