// SPDX-License-Identifier: GPL-3.0-or-later
// tavix: the desktop program.
#include <QApplication>

#include "app/main_window.h"
#include "app/qt_message_sink.h"
#include "app/qt_services.h"
#include "app/startup.h"
#include "core/command_line.h"
#include "core/desktop_arguments.h"
#include "core/oem_logo.h"
#include "core/tavix_app.h"
#include "generated/project_version.h"
#include "session/program_parts.h"
#include "transport/exchange_trace.h"

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  // --help, --version and a usage error need no display: they are answered before Qt starts.
  const tavix::DesktopArgumentsCheck early =
      tavix::CheckDesktopArguments(tavix::WithoutToolkitOptions(tavix::ArgumentsAfterProgramName(argc, argv)));
  if (early.verdict == tavix::DesktopArguments::kHelp) return tavix::ShowUsage();
  if (early.verdict == tavix::DesktopArguments::kVersion) return tavix::ShowVersion("tavix");
  if (early.verdict == tavix::DesktopArguments::kUnknown) return tavix::RejectArgument(early.unknown);
  QApplication qtApp(argc, argv);
  // Qt has taken its own options out of argv; whatever else the program does not know
  // would otherwise be ignored and the window open as if it had not been given.
  const tavix::DesktopArgumentsCheck arguments =
      tavix::CheckDesktopArguments(tavix::ArgumentsAfterProgramName(argc, argv));
  if (arguments.verdict == tavix::DesktopArguments::kUnknown) return tavix::RejectArgument(arguments.unknown);
  QApplication::setStyle(new tavix::CTooltipTimingStyle);

  tavix::CTavixApp& app = tavix::TheApp();
  app.SetCommandLine(tavix::CCommandLine::FromArgs(argc, argv));
  app.RefreshPortixGuard();
  tavix::CQtMessageSink messages;
  tavix::CWaitCursor waitCursor;
  app.SetMessageSink(&messages);
  app.SetBusyIndicator(&waitCursor);

  const int exitCode = tavix::RunProgram([](tavix::COemLogo& logo) {
    tavix::CMainDlg window(&logo);
    window.exec();
  });

  app.SetBusyIndicator(nullptr);
  app.SetMessageSink(nullptr);
  // What the trace holds reaches its file once the last channel has gone.
  tavix::InstallExchangeTrace(nullptr);
  return exitCode;
}
