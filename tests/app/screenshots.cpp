// SPDX-License-Identifier: GPL-3.0-or-later
// Saves pictures of the main window (German, English, English with the progress bar
// running, after a search over simulated cables, during an update and an "Update all")
// and of the small dialogs into a folder, for a person to look at.
// Usage: tavix_app_screenshots OUTPUT_FOLDER   (run it under a virtual X server)
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <cstdio>

#include "app/about_dlg.h"
#include "app/kind_pictures.h"
#include "app/language_dlg.h"
#include "app/main_window.h"
#include "app/password_dlg.h"
#include "app/port_chooser_dlg.h"
#include "app/qt_services.h"
#include "app/text_progress_ctrl.h"
#include "app/version_text_dlg.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "session/program_parts.h"
#include "tests/app/screenshots_search.h"

namespace {

bool Save(QWidget& window, const QString& folder, const QString& name) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  QTest::qWait(200);
  QString path = QDir(folder).filePath(name + ".png");
  bool ok = window.grab().save(path);
  std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  window.hide();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavix_app_screenshots OUTPUT_FOLDER\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setStyle(new tavix::CTooltipTimingStyle);
  QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  bool ok = true;
  for (int language : {tavix::kLanguageGerman, tavix::kLanguageEnglish}) {
    tavix::TheApp().SetLanguageOffset(language);
    QString suffix = language == tavix::kLanguageGerman ? "de" : "en";
    tavix::CMainDlg window;
    ok = Save(window, folder, "main_" + suffix) && ok;
    if (language == tavix::kLanguageEnglish) {
      tavix::CTextProgressCtrl& bar = window.ProgressBar();
      bar.SetRange(0, 100);
      bar.SetPos(37);
      bar.SetLabel(tavix::LoadText(1316));
      bar.SetAddress(0x01A380);
      bar.Show();
      ok = Save(window, folder, "main_progress_" + suffix) && ok;
    }
    ok = tavix::screenshots::SaveSearchAndUpdate(folder, suffix) && ok;
    tavix::CAboutDlg about(nullptr, nullptr);
    ok = Save(about, folder, "about_" + suffix) && ok;
    tavix::CLanguageDlg languageDialog;
    languageDialog.SetChoice(language == tavix::kLanguageGerman ? 0 : 1);
    ok = Save(languageDialog, folder, "language_" + suffix) && ok;
    tavix::CPasswordDlg password;
    ok = Save(password, folder, "password_" + suffix) && ok;
    tavix::CPortChooserDlg ports;
    ok = Save(ports, folder, "ports_" + suffix) && ok;
  }
  // The kind pictures side by side on grey, so their transparent parts show.
  QImage kinds(tavix::kKindCount * 56 + 8, 64, QImage::Format_RGB32);
  kinds.fill(QColor(160, 160, 160));
  {
    QPainter painter(&kinds);
    for (int kind = 0; kind < tavix::kKindCount; ++kind) painter.drawPixmap(8 + kind * 56, 8, tavix::KindPicture(kind));
  }
  QString kindsPath = QDir(folder).filePath("kinds.png");
  ok = kinds.scaled(kinds.size() * 2).save(kindsPath) && ok;
  std::printf("saved %s\n", qPrintable(kindsPath));

  tavix::CVersionTextDlg history;
  history.SetText("V 1.13 - 2008\r\nerste Fassung\r\n\r\nV 1.14 - 2009\r\nneue Kabel\r\n");
  ok = Save(history, folder, "version_text") && ok;
  return ok ? 0 : 1;
}
