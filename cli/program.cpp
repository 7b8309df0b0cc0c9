// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/program.h"

#include <unistd.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/report.h"
#include "cli/terminal_messages.h"
#include "cli/terminal_progress.h"
#include "core/command_line.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "generated/project_version.h"
#include "generated/text_ids.h"
#include "session/named_paths.h"
#include "session/journalled_update.h"
#include "session/update_history.h"
#include "transport/exchange_trace.h"

namespace tavix::cli {
namespace {

int Dispatch(const CliContext& context) {
  switch (context.options.command) {
    case Command::kPorts: return RunPorts(context);
    case Command::kSearch: return RunSearch(context);
    case Command::kIdentify: return RunIdentify(context);
    case Command::kUpdate: return context.options.all ? RunUpdateAll(context) : RunUpdate(context);
    case Command::kHistory: return RunHistory(context);
    case Command::kLanSet: return RunLanSet(context);
    case Command::kLanFactoryReset: return RunLanFactoryReset(context);
    case Command::kLog: return RunLog(context);
    case Command::kEmergency: return RunEmergency(context);
    case Command::kFactoryDefaults: return RunFactoryDefaults(context);
    case Command::kErrors: return RunErrors(context);
    case Command::kBusGet: return RunBusGet(context);
    case Command::kBusSet: return RunBusSet(context);
    case Command::kTuningGet: return RunTuningGet(context);
    case Command::kTuningSet: return RunTuningSet(context);
    case Command::kRestart: return RunRestart(context);
    case Command::kPpiBootOff: return RunPpiBootOff(context);
    case Command::kWrenOff: return RunWrenOff(context);
    case Command::kParamsGet: return RunParamsGet(context);
    case Command::kParamsSet: return RunParamsSet(context);
    case Command::kModemInfo: return RunModemInfo(context);
    case Command::kModemSignal: return RunModemSignal(context);
    case Command::kModemOperator: return RunModemOperator(context);
    case Command::kModemSmsc: return RunModemSmsc(context);
    case Command::kModemNetworks: return RunModemNetworks(context);
    case Command::kServicePasswordSet: return RunServicePasswordSet(context);
    case Command::kBackupList: return RunBackupList(context);
    case Command::kBackupShow: return RunBackupShow(context);
    case Command::kBackupRestore: return RunBackupRestore(context);
    case Command::kBackupPrune: return RunBackupPrune(context);
    case Command::kLan: case Command::kNone: case Command::kBus: case Command::kTuning: case Command::kParams:
    case Command::kModem: case Command::kBackup: case Command::kServicePassword: break;
  }
  return kExitUsage;
}

// Settings, language, firmware folder and options. Returns the exit code when the
// program ends here (help shown, usage failure reported), none when the command runs.
std::optional<int> PrepareServices(const CliContext& context, const std::optional<UsageError>& usageError) {
  const CliOptions& options = context.options;
  CTavixApp& app = TheApp();
  const std::optional<NamedPath> settingsFile = NamedSettingsFile(options.configPath);
  if (settingsFile) app.SetSettingsPath(settingsFile->path);
  const bool settingsRead = app.ReadSettings();
  // The language of the command line wins over the settings file's.
  if (options.language) app.SetLanguageOffset(*options.language == "en" ? kLanguageEnglish : kLanguageGerman);

  if (options.help) {
    PrintResult(HelpText(options.command));
    return kExitSuccess;
  }
  if (usageError) {
    return Fail(context, kExitUsage, FormatText(LoadText(usageError->textId), usageError->argument.c_str()));
  }
  // A settings file the user named must be there: a mistyped name would otherwise run
  // with the defaults and a port table without the user's ports.
  if (settingsFile) {
    std::optional<std::string> problem = SettingsFileProblem(*settingsFile);
    if (!problem && !settingsRead) problem = SettingsReadProblem(*settingsFile);
    if (problem) return Fail(context, kExitUsage, *problem);
  }
  if (const std::optional<NamedPath> firmwareFolder = NamedFirmwareFolder(options.firmwareDir)) {
    if (std::optional<std::string> problem = FirmwareFolderProblem(*firmwareFolder)) {
      return Fail(context, kExitUsage, *problem);
    }
    SetFirmwareDirectory(firmwareFolder->path);
  }
  // Only the options the program knows go into its command line: the core finds
  // options as substrings, and a path that happens to contain "-UPD" must not count.
  app.SetCommandLine(options.updateAll ? CCommandLine(options::kUpdateAll) : CCommandLine());
  app.RefreshPortixGuard();
  SetUpdateHistoryPath(DefaultUpdateHistoryPath());
  SetUpdateJournalFolder(DefaultUpdateJournalFolder());
  if (options.tracePath) {
    std::string error;
    std::shared_ptr<CExchangeTrace> trace = CExchangeTrace::Create(*options.tracePath, &error);
    if (!trace) return Fail(context, kExitUsage, FormatText(LoadText(text_ids::kTraceNotWritable), error.c_str()));
    WatchTrace(context, trace);
    InstallExchangeTrace(std::move(trace));
  }
  return std::nullopt;
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedArguments parsed = ParseArguments(args);
    if (parsed.options.version) return ShowVersion("tavix-cli");
    CTerminalProgress progress(StderrProgressOutput());
    const CliContext context{parsed.options, progress};

    if (std::optional<int> ended = PrepareServices(context, parsed.error)) return *ended;

    CTerminalMessages messages(parsed.options.yes, STDIN_FILENO, &progress);
    TheApp().SetMessageSink(&messages);
    const int exitCode = Dispatch(context);
    TheApp().SetMessageSink(nullptr);
    // The channels are gone: what the trace holds is handed to the file now.
    InstallExchangeTrace(nullptr);
    EndTraceWatch();
    return exitCode;
  } catch (const std::exception& e) {
    TheApp().SetMessageSink(nullptr);
    return FailWithoutCommand(kExitFailed, e.what());
  }
}

}  // namespace tavix::cli
