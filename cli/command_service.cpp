// SPDX-License-Identifier: GPL-3.0-or-later
// factory-defaults, errors, restart and wren-off: the main window's service commands
// and the Tuning dialog's two service buttons from a terminal. The core runs each
// exchange and shows the program's own messages (on stderr here); this adds the exit
// code, the one failure line and the JSON result.
#include "cable/kind_profiles.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/service_device.h"
#include "cli/terminal_text.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/settings_safeguard.h"
#include "session/service_commands.h"
#include "session/tuning_commands.h"

namespace tavix::cli {
namespace {

// The one kind RunWrenOff accepts. It is compared with GetKind() before the question and before
// SwitchWrenModeOff, so a device of kind 5, for example, ends with kWrenNeedsKind7.
constexpr int kWrenKind = 7;

// A declined question counts as a failure with kExitFailed, so a script can tell it from a command
// that was carried out. whatTextId is the text id of the command's name. It fills the first place
// in kServiceCancelled, followed by kind name, port name and path, so a changed text must keep
// that order.
int Cancelled(const CliContext& context, const ServiceDevice& found, int whatTextId) {
  return FailServiceCommand(context, kExitFailed,
                            FormatText(LoadText(text_ids::kServiceCancelled), LoadText(whatTextId).c_str(),
                                       found.device->GetKindName().c_str(), found.resolved.comName.c_str(),
                                       found.resolved.path.c_str()));
}

// Writes the key in either case and turns an empty line into null, so a reader of the errors
// result finds modem, error and detail each time and need not tell an empty string from a missing
// line.
void WriteLine(CJsonWriter& json, const char* key, const std::string& line) {
  json.Key(key);
  if (line.empty()) {
    json.Null();
  } else {
    json.String(line);
  }
}

}  // namespace

int RunFactoryDefaults(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  // The kinds whose Factory defaults button the window keeps disabled.
  if (!ProfileOf(found.device->GetKind()).factoryDefaults) {
    return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kNoFactoryDefaults));
  }
  int backupFailed = kExitSuccess;
  auto backUp = [&] {
    const SPageContext pageContext = PageContextOfDevice(*found.device);
    backupFailed = BackUpFirst(context, *found.device, found.resolved, pageContext, EverySettingOf(pageContext));
    return backupFailed == kExitSuccess;
  };
  switch (LoadFactoryDefaults(*found.device, !context.options.yes, backUp)) {
    case FactoryDefaultsOutcome::kLoaded: PrintOkResult(context); return kExitSuccess;
    case FactoryDefaultsOutcome::kDeclined:
      if (backupFailed) return backupFailed;
      return Cancelled(context, found, text_ids::kServiceFactoryDefaults);
    case FactoryDefaultsOutcome::kNotLoaded:
      return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kFactoryDefaultsRefused));
    case FactoryDefaultsOutcome::kOutsideSubnet:
      return FailServiceCommand(context, kExitFailed, FormatText(LoadText(text_ids::kServiceOutsideSubnet),
                                                                 found.resolved.comName.c_str()));
    case FactoryDefaultsOutcome::kNotOpened: break;
  }
  return FailServiceCommand(context, kExitNothing,
                            FormatText(LoadText(text_ids::kNoDeviceAnswers), found.resolved.comName.c_str(),
                                       found.resolved.path.c_str()));
}

// Reads the report and changes nothing. Like RunTuningGet it reports failures through Fail, while
// the commands that end in PrintOkResult use FailServiceCommand.
int RunErrors(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  // Of the four statuses only kDone leaves the switch below; the others return inside it, so
  // report.lines is used only after a completed exchange.
  const SErrorReportResult report = QueryErrorReport(found.device->Record().port, ErrorReportView::kParameterPage);
  switch (report.status) {
    case ServiceExchange::kDone: break;
    case ServiceExchange::kSendFailed: return Fail(context, kExitFailed, LoadText(text_ids::kErrorCodesUnreadable));
    case ServiceExchange::kReceiveFailed: return Fail(context, kExitFailed, found.Say(text_ids::kErrorReportNotRead));
    case ServiceExchange::kNotOpened:
      return Fail(context, kExitNothing, FormatText(LoadText(text_ids::kNoDeviceAnswers),
                                                    found.resolved.comName.c_str(), found.resolved.path.c_str()));
  }
  if (!context.options.json) {
    // Device lines pass through TerminalText before they reach a terminal. The JSON branch hands
    // the same lines to the writer unchanged.
    std::string text;
    for (const std::string& line : report.lines.All()) text += TerminalText(line) + "\n";
    // With no text to show, stdout stays empty and the command still succeeds, whereas the JSON
    // branch prints its object in any case.
    if (!text.empty()) PrintResult(text);
    return kExitSuccess;
  }
  CJsonWriter json;
  json.BeginObject();
  WriteLine(json, "modem", report.lines.modem);
  WriteLine(json, "error", report.lines.error);
  WriteLine(json, "detail", report.lines.detail);
  // The array is written even without entries, so the key is present in each result.
  json.Key("entries").BeginArray();
  for (const std::string& entry : report.lines.entries) json.String(entry);
  json.EndArray().EndObject();
  PrintResult(json.Text());
  return kExitSuccess;
}

// Asks no question here and does not read the yes option: SendCableReset follows as soon as the
// device is found.
int RunRestart(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  if (!SendCableReset(found.device.get())) {
    return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kRestartFailed));
  }
  PrintOkResult(context);
  return kExitSuccess;
}

int RunWrenOff(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  if (found.device->GetKind() != kWrenKind) {
    return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kWrenNeedsKind7));
  }
  if (!context.options.yes &&
      TheApp().MessageBox(FormatText(LoadText(text_ids::kWrenOffQuestion), found.device->GetKindName().c_str(),
                                     found.resolved.comName.c_str()),
                          MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes) {
    return Cancelled(context, found, text_ids::kServiceWrenOff);
  }
  const SPageContext pageContext = PageContextOfDevice(*found.device);
  if (int failed = BackUpFirst(context, *found.device, found.resolved, pageContext, EverySettingOf(pageContext))) return failed;
  switch (SwitchWrenModeOff(found.device.get())) {
    case WrenOffOutcome::kStarted: PrintOkResult(context); return kExitSuccess;
    case WrenOffOutcome::kNoSignOfLife:
      return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kWrenNoSignOfLife));
    case WrenOffOutcome::kNotStarted:
      return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kWrenNotStarted));
    case WrenOffOutcome::kNotOpened:
      return FailServiceCommand(context, kExitNothing,
                                FormatText(LoadText(text_ids::kNoDeviceAnswers), found.resolved.comName.c_str(),
                                           found.resolved.path.c_str()));
    case WrenOffOutcome::kNoDevice: case WrenOffOutcome::kNotHeld: case WrenOffOutcome::kWriteFailed: break;
  }
  return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kWrenNotWritten));
}

}  // namespace tavix::cli
