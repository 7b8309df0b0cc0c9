// SPDX-License-Identifier: GPL-3.0-or-later
// update: replaces the firmware of the device on a port, as the desktop's Update,
// Update with factory defaults and Bootstrap commands do for the selected row.
#include <unistd.h>

#include "cable/device.h"
#include "cable/device_record.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/device_on_port.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_input.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "cli/update_signals.h"
#include "core/service_password.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"
#include "session/journalled_update.h"
#include "session/settings_safeguard.h"
#include "session/update_run.h"
#include "session/update_session.h"
#include "cli/unusable_firmware_text.h"
#include "cli/update_failure.h"

namespace tavix::cli {
namespace {

// The service password from --password-file or typed without echo. Returns 0 when
// it is the service password; else the failure was reported and its code returned.
int CheckServicePassword(const CliContext& context) {
  std::string typed;
  if (const auto& file = context.options.passwordFile) {
    std::string reason;
    if (!ReadFirstLine(*file, &typed, &reason)) {
      return Fail(context, kExitUsage,
                  FormatText(LoadText(text_ids::kPasswordFileUnreadable), file->c_str(), reason.c_str()));
    }
  } else {
    std::optional<std::string> line = ReadHiddenLine(STDIN_FILENO, LoadText(text_ids::kPasswordPrompt) + ": ");
    // Nothing to read from is no wrong password: the user never had the chance to type one.
    if (!line) return Fail(context, kExitUsage, LoadText(text_ids::kServicePasswordNoInput));
    typed = std::move(*line);
  }
  const bool matches = IsServicePassword(typed, TheApp().SettingsFile());
  WipeText(typed);
  if (!matches) return Fail(context, kExitFailed, LoadText(text_ids::kWrongServicePassword));
  return kExitSuccess;
}

// Why this device cannot get this update, in the terminal's words; empty when it can.
// A recovery starts from the boot loader after the user's power cycle, wherever the
// journal saw the device.
std::string RefusalText(CDevice& device, UpdateMode mode, const ResolvedPort& port, bool recover) {
  const std::string kind = device.GetKindName();
  const char* com = port.comName.c_str();
  const char* path = port.path.c_str();
  UpdateRefusal refusal = RefusalOf(device, mode);
  if (recover && refusal == UpdateRefusal::kNeedsPowerCycle) refusal = UpdateRefusal::kNone;
  switch (refusal) {
    case UpdateRefusal::kNone: return {};
    case UpdateRefusal::kNotACableUpdate:
      return FormatText(LoadText(text_ids::kNotUpdateableHere), kind.c_str(), com, path);
    case UpdateRefusal::kNoUsableFirmware: {
      const std::string unusable = UnusableFirmwareText(UnusableFirmwareFiles(device.GetKind()));
      return FormatText(LoadText(text_ids::kNoUsableFirmware), kind.c_str(), FirmwareDirectory().c_str()) +
             (unusable.empty() ? "" : ": " + unusable);
    }
    case UpdateRefusal::kAlreadyCurrent:
      return FormatText(LoadText(text_ids::kAlreadyCurrent), kind.c_str(), com, path, device.GetVersionText().c_str(),
                        device.GetAvailableVersionText().c_str());
    case UpdateRefusal::kNoFactoryDefaults:
      return FormatText(LoadText(text_ids::kNoFactoryDefaultsUpdate), kind.c_str());
    case UpdateRefusal::kNeedsPowerCycle:
      return FormatText(LoadText(text_ids::kNotWhereJournalSays), com, path, port.comName.c_str());
  }
  return {};
}

// The outcome once the device is known; a failed one carries the failure line's text.
void PrintOutcome(const CliContext& context, bool ok, const std::string& from, const std::string& to,
                  const std::string& failure = {}) {
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("result", ok ? "ok" : "failed").Member("from", from).Member("to", to);
    if (!ok) json.Member("error", FailureDetail(failure));
    PrintResult(json.EndObject().Text());
  } else if (ok) {
    PrintResult(LoadText(text_ids::kUpdateDone) + ": " + TerminalText(from) + " -> " + TerminalText(to));
  }
}

int FailWithOutcome(const CliContext& context, const std::string& from, const std::string& to,
                    const std::string& failure) {
  PrintOutcome(context, false, from, to, failure);
  return Fail(context, kExitFailed, failure);
}

// The update as the desktop runs it, with the ending signals held off until it has
// ended: a half-written device is left in its loader, and the desktop window does not
// close during an update either.
// request: said once the signals are held, so that a Ctrl-C the request asks for
// cannot come before it is heard.
UpdateOutcome RunUpdateUninterrupted(CDevice& device, UpdateMode mode, const CliContext& context,
                                     const std::optional<SUpdateStart>& start, const std::string& request,
                                     bool* givenUp) {
  CTerminalProgress& progress = context.progress;
  FleetItem item;
  item.device = &device;
  item.start = start;
  // The wait for a power-cycled cable's greeting sends nothing: an ending signal, which
  // stops the run, gives it up.
  auto runOfTheWait = std::make_shared<const CUpdateRun*>(nullptr);
  if (item.start && item.start->from == SUpdateStart::From::kPowerCycle) {
    item.start->givenUp = [runOfTheWait] { return *runOfTheWait && (*runOfTheWait)->StopAsked(); };
  }
  CUpdateRun run({item}, mode, progress, false, {});
  *runOfTheWait = &run;
  {
    // On a terminal the line takes the place of the bar, which is drawn again below it.
    const std::string clearBar = ::isatty(STDERR_FILENO) == 1 ? "\r\x1b[K" : "";
    CUpdateSignalsHeld signalsHeld(clearBar + MessageLine(context, LoadText(text_ids::kUpdateGoesOn)), &run);
    if (!request.empty()) Note(context, request);
    run.RunHere();
  }
  if (givenUp) *givenUp = run.StopAsked();
  const FleetItem& done = run.Items().front();
  if (!done.historyProblem.empty()) {
    Note(context, FormatText(LoadText(text_ids::kUpdateHistoryNotWritten), done.historyProblem.c_str()));
  }
  return done.outcome;
}

// What the user is asked before the recovery's start: to power-cycle the cable.
std::string PowerCycleRequest(const ResolvedPort& resolved) {
  return FormatText(LoadText(text_ids::kPowerCycleRequest), resolved.comName.c_str(), resolved.path.c_str(),
                    kPowerCycleWaitSeconds);
}

}  // namespace

int RunUpdate(const CliContext& context) {
  const UpdateMode mode = context.options.mode;
  // Checked before the port is touched: a wrong password sends nothing.
  if (mode == kUpdateBootstrap) {
    if (int failed = CheckServicePassword(context)) return failed;
  }
  ResolvedPort resolved;
  std::unique_ptr<CDevice> device;
  if (context.options.recover) {
    if (int failed = FindDeviceToRecover(context, &resolved, &device)) return failed;
  } else {
    if (int failed = FindDeviceOnPort(context, &resolved, &device)) return failed;
  }
  // From here to the end a closed output pipe fails only the writes: an update that
  // succeeded stays a success even where its result line can no longer be read.
  CClosedOutputIgnored closedOutput;
  if (int failed = ApplyKindOption(context, resolved, &device)) return failed;
  // A recovery of a device whose firmware answers is an update like any other.
  const bool powerCycle = context.options.recover && device->Record().loader != LoaderState::kNone;

  const std::string from = device->GetVersionText();
  const std::string to = device->GetAvailableVersionText();
  const std::string kind = device->GetKindName();
  if (std::string refusal = RefusalText(*device, mode, resolved, powerCycle); !refusal.empty()) {
    return FailWithOutcome(context, from, to, refusal);
  }
  if (!ConfirmUpdateMode(mode)) {
    return FailWithOutcome(context, from, to, FormatText(LoadText(text_ids::kUpdateCancelled), kind.c_str(),
                                                         resolved.comName.c_str(), resolved.path.c_str()));
  }
  // The modes that load the factory configuration take the adapter's settings with them.
  if (mode == kUpdateFactoryDefaults || mode == kUpdateBootstrap) {
    const SPageContext pageContext = PageContextOfDevice(*device);
    if (int failed = BackUpFirst(context, *device, resolved, pageContext, EverySettingOf(pageContext))) return failed;
  }
  std::optional<SUpdateStart> start;
  if (powerCycle) start = tavix::PowerCycleStart();
  bool givenUp = false;
  const UpdateOutcome outcome =
      RunUpdateUninterrupted(*device, mode, context, start, powerCycle ? PowerCycleRequest(resolved) : "", &givenUp);
  if (powerCycle && outcome.step == UpdateStep::kBootLoader) {
    // Nothing was written: either the user gave up or no boot loader greeted.
    const std::string why = givenUp
                                ? LoadText(text_ids::kRecoverGivenUp)
                                : FormatText(LoadText(text_ids::kNoGreetingAfterPowerCycle), resolved.comName.c_str(),
                                             resolved.path.c_str());
    return FailWithOutcome(context, from, to, why);
  }
  if (!outcome.Succeeded()) {
    // A device that did not go on from where the journal saw it needs the user's power
    // cycle.
    if (!powerCycle && device->Record().loader != LoaderState::kNone) {
      Note(context, FormatText(LoadText(text_ids::kNotWhereJournalSays), resolved.comName.c_str(),
                               resolved.path.c_str(), resolved.comName.c_str()));
    }
    return FailWithOutcome(context, from, to,
                           FormatText(LoadText(text_ids::kUpdateFailed), kind.c_str(), resolved.comName.c_str(),
                                      resolved.path.c_str()) +
                               UpdateFailureDetail(outcome));
  }
  PrintOutcome(context, true, from, device->GetVersionText());
  return kExitSuccess;
}

}  // namespace tavix::cli
