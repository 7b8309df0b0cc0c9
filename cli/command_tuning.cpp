// SPDX-License-Identifier: GPL-3.0-or-later
// tuning get and tuning set: the Tuning dialog from a terminal. set refuses, before
// anything is written, what the cable's kind locks in the dialog; the write restarts
// the cable as the dialog's OK does.
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/service_device.h"
#include "cli/service_settings.h"
#include "cli/terminal_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/settings_safeguard.h"
#include "session/settings_read_back.h"
#include "session/tuning_commands.h"

namespace tavix::cli {
namespace {

// Shared layout of the tuning values: key=value lines for a terminal, one object for JSON. The
// text keys are those the lock table in RunTuningSet uses, such as show-errors, while JSON spells
// it showErrors. The locked keys appear only in the JSON result.
void PrintTuning(const CliContext& context, const STuningValues& values, const STuningControls& controls,
                 const std::vector<std::string>& errors) {
  const std::vector<std::string> locked = LockedTuningKeys(controls);
  if (!context.options.json) {
    std::string text = "delay=" + std::to_string(values.delay) + "\n";
    text += std::string("hmi=") + (values.hmi ? "on" : "off") + "\n";
    // The a20 value is printed even when it is unavailable, with a suffix. With a20 true and
    // a20Available false the line reads "a20=on (TeleService off)", so a script must not expect
    // the line to end after on or off.
    text += std::string("a20=") + (values.a20 ? "on" : "off") + (values.a20Available ? "" : " (TeleService off)") + "\n";
    text += std::string("show-errors=") + (values.showErrors ? "on" : "off") + "\n";
    text += std::string("boot=") + TuningBootName(values.bootSetting) + "\n";
    text += std::string("language=") + TuningLanguageName(values.language) + "\n";
    for (const std::string& line : errors) text += TerminalText(line) + "\n";
    PrintResult(text);
    return;
  }
  CJsonWriter json;
  // The braces around delay fix the argument's type as std::int64_t and reject a narrowing
  // conversion at compile time.
  json.BeginObject()
      .Member("delay", std::int64_t{values.delay})
      .Member("hmi", values.hmi)
      .Member("a20", values.a20)
      .Member("a20Available", values.a20Available)
      .Member("showErrors", values.showErrors)
      .Member("boot", TuningBootName(values.bootSetting));
  json.Key("language");
  // A negative language becomes null in JSON; the text branch above passes it to
  // TuningLanguageName like any other value.
  if (values.language < 0) {
    json.Null();
  } else {
    json.String(TuningLanguageName(values.language));
  }
  json.Key("locked").BeginArray();
  for (const std::string& key : locked) json.String(key);
  json.EndArray().Key("errors").BeginArray();
  for (const std::string& line : errors) json.String(line);
  json.EndArray().EndObject();
  PrintResult(json.Text());
}

// The values read back after the write (and the restart that follows it).
int ConfirmTuning(const CliContext& context, const ServiceDevice& found, const STuningValues& written) {
  const SReadBack back = ReadBackTuning(*found.device, written);
  if (!back.read) return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kReadBackTuningNotRead));
  if (!back.Same()) {
    return FailServiceCommand(context, kExitFailed,
                              FormatText(LoadText(text_ids::kReadBackTuningDiffers),
                                         found.device->GetKindName().c_str(), found.resolved.comName.c_str(),
                                         found.resolved.path.c_str(), JoinNames(back.differ).c_str()));
  }
  PrintOkResult(context);
  return kExitSuccess;
}

}  // namespace

int RunTuningGet(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  const STuningStart start = OpenTuning(found.device.get());
  // Both parts are dereferenced below, so one missing part fails the whole command instead of
  // printing half a result.
  if (!start.errors || !start.values) {
    return Fail(context, kExitFailed, found.Say(text_ids::kTuningNotRead));
  }
  PrintTuning(context, *start.values, start.controls, start.errors->All());
  return kExitSuccess;
}

int RunTuningSet(const CliContext& context) {
  SettingsProblem problem;
  const std::optional<TuningChange> change =
      ParseTuningSettings(context.options.settings, context.options.commandName, &problem);
  if (!change) return Fail(context, kExitUsage, problem.message);
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  const STuningControls controls = TuningControlsOf(found.device->GetKind());
  const struct {
    const char* key;
    bool given;
    bool allowed;
  } locks[] = {{"hmi", change->hmi.has_value(), controls.hmi},
               {"a20", change->a20.has_value(), controls.a20},
               {"show-errors", change->showErrors.has_value(), controls.showErrors}};
  for (const auto& lock : locks) {
    if (lock.given && !lock.allowed) {
      return FailServiceCommand(context, kExitUsage, FormatText(LoadText(text_ids::kTuningLocked), lock.key,
                                                                found.device->GetKindName().c_str()));
    }
  }
  std::optional<STuningValues> values = GetTuningParameters(found.device.get());
  if (!values) return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kTuningNotRead));
  if (change->a20.value_or(false) && !values->a20Available) {
    return FailServiceCommand(context, kExitUsage, found.Say(text_ids::kTuningA20Unavailable));
  }
  change->ApplyTo(*values);
  if (int failed = BackUpFirst(context, *found.device, found.resolved, PageContextOfDevice(*found.device), {.pages = {}, .bus = false, .tuning = true})) return failed;
  switch (WriteTuningParameters(found.device.get(), *values)) {
    case TuningWriteOutcome::kWritten: return ConfirmTuning(context, found, *values);
    case TuningWriteOutcome::kNotOpened:
      return FailServiceCommand(context, kExitNothing,
                                FormatText(LoadText(text_ids::kNoDeviceAnswers), found.resolved.comName.c_str(),
                                           found.resolved.path.c_str()));
    case TuningWriteOutcome::kQueryFailed: case TuningWriteOutcome::kWriteFailed: break;
  }
  return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kTuningNotWritten));
}

}  // namespace tavix::cli
