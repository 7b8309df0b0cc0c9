// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about box: program icon, name and version, the OEM logo if one was loaded,
// and a button that shows the program's version history.
#include <QDialog>
#include <QImage>
#include <functional>
#include <string>

namespace tavix {

class COemLogo;

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  // Where the logo is drawn, in pixels of the client area.
  static constexpr int kLogoX = 60;
  static constexpr int kLogoY = 47;

  // programHistory gives the program's own version history (may be empty or unset).
  CAboutDlg(const COemLogo* logo, std::function<std::string()> programHistory, QWidget* parent = nullptr);

  // The logo as drawn (null without a loaded logo), and where its top left lands.
  const QImage& LogoImage() const { return logoImage_; }
  QPoint LogoPosition() const { return logoPosition_; }

 public slots:
  void OnInfo();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<std::string()> programHistory_;
  QImage logoImage_;
  QPoint logoPosition_;
};

}  // namespace tavix
