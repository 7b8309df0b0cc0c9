// tavix: the desktop program.
#include <QApplication>

#include "app/main_window.h"
#include "core/command_line.h"
#include "core/tavix_app.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  tavix::CTavixApp& app = tavix::TheApp();
  app.SetCommandLine(tavix::CCommandLine::FromArgs(argc, argv));
  app.RefreshPortixGuard();
  app.ReadSettings();
  tavix::CMainDlg window;
  int result = window.exec();
  app.WriteSettings();
  return result == QDialog::Accepted ? 0 : 0;
}
