// tavix: the desktop program.
#include <QApplication>

#include "app/main_window.h"
#include "app/qt_message_sink.h"
#include "app/qt_services.h"
#include "app/startup.h"
#include "core/command_line.h"
#include "core/oem_logo.h"
#include "core/tavix_app.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  QApplication::setStyle(new tavix::CTooltipTimingStyle);

  tavix::CTavixApp& app = tavix::TheApp();
  app.SetCommandLine(tavix::CCommandLine::FromArgs(argc, argv));
  app.RefreshPortixGuard();
  tavix::CQtMessageSink messages;
  tavix::CWaitCursor waitCursor;
  app.SetMessageSink(&messages);
  app.SetBusyIndicator(&waitCursor);

  tavix::COemLogo logo;
  if (tavix::InitInstance(logo)) {
    tavix::CMainDlg window(&logo);
    window.exec();
  }
  bool saved = tavix::ExitInstance();

  app.SetBusyIndicator(nullptr);
  app.SetMessageSink(nullptr);
  return saved ? 0 : 1;
}
