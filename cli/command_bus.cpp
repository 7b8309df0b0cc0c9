// SPDX-License-Identifier: GPL-3.0-or-later
// bus get and bus set: the bus settings dialog from a terminal. set checks every word
// before it reads the cable, and writes only after a read: an old firmware or a cable
// that does not answer keeps its settings.
#include "cable/kind_profiles.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/service_device.h"
#include "cli/service_settings.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/settings_safeguard.h"
#include "session/bus_settings_commands.h"
#include "session/settings_read_back.h"

namespace tavix::cli {
namespace {

// The model of the cable's settings; 0, or the reported failure's exit code.
int ReadSettings(const CliContext& context, const ServiceDevice& found, CBusSettingsModel* model) {
  // Checked by kind first, so the port is not opened for a device that has no bus settings.
  if (!HasBusSettings(found.device->GetKind())) {
    return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kNoBusSettings));
  }
  // The model may be used only after kDone. The other outcomes are reported here, so callers just
  // pass the exit code on.
  switch (LoadBusSettings(found.device->Record().port, model)) {
    case BusSettingsOutcome::kDone: return kExitSuccess;
    case BusSettingsOutcome::kFailed: return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kBusNotRead));
    case BusSettingsOutcome::kFirmwareTooOld:
      return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kBusFirmwareOld));
    // Leaves the switch for the return below, which uses kExitNothing: a port that could not be
    // opened counts as no device answering, unlike a cable that was found but could not be read.
    case BusSettingsOutcome::kNotOpened: break;
  }
  return FailServiceCommand(context, kExitNothing,
                            FormatText(LoadText(text_ids::kNoDeviceAnswers), found.resolved.comName.c_str(),
                                       found.resolved.path.c_str()));
}

// One setting chosen from a list: the key it is printed under, and the list and position from
// which BusChoiceName gets its text.
struct ListValue {
  const char* key;
  BusList list;
  int position;
};

void PrintSettings(const CliContext& context, const CBusSettingsModel& model) {
  // Both output forms walk this table, so its order is the order of the output, and a setting
  // added here appears in both.
  const ListValue lists[] = {{"baud", BusList::kBaud, model.baudPosition},
                             {"highest", BusList::kHighestAddress, model.highestPosition},
                             {"profile", BusList::kProfile, model.profilePosition},
                             {"protocol", BusList::kProtocol, model.protocolPosition},
                             {"boot", BusList::kBoot, model.bootPosition}};
  if (!context.options.json) {
    std::string text = std::string("pc-config=") + (model.usePcConfig ? "on" : "off") + "\n";
    // A position without a name leaves the value blank, as in "baud=", where the JSON form writes
    // null.
    for (const ListValue& l : lists) text += std::string(l.key) + "=" + BusChoiceName(l.list, l.position) + "\n";
    text += std::string("only-master=") + (model.onlyMaster ? "on" : "off") + "\n";
    text += "address=" + std::to_string(model.localAddress) + "\n";
    PrintResult(text);
    return;
  }
  CJsonWriter json;
  json.BeginObject().Member("pcConfig", model.usePcConfig);
  for (const ListValue& l : lists) {
    const std::string name = BusChoiceName(l.list, l.position);
    json.Key(l.key);
    // Has to come before the number branch: std::stoll throws on an empty string.
    if (name.empty()) {
      json.Null();
    } else if (l.list == BusList::kHighestAddress) {
      // The name must start with digits; "126" is written as the number 126, not as a string.
      json.Number(std::stoll(name));  // an address, like "address" beside it
    } else {
      json.String(name);
    }
  }
  json.Member("onlyMaster", model.onlyMaster).Member("address", std::int64_t{model.localAddress}).EndObject();
  PrintResult(json.Text());
}

}  // namespace

int RunBusGet(const CliContext& context) {
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  CBusSettingsModel model;
  // Without a successful read nothing is printed, so the values of a fresh model never pass for
  // the cable's.
  if (int failed = ReadSettings(context, found, &model)) return failed;
  PrintSettings(context, model);
  return kExitSuccess;
}

int RunBusSet(const CliContext& context) {
  SettingsProblem problem;
  const std::optional<BusChange> change = ParseBusSettings(context.options.settings, context.options.commandName, &problem);
  // Wrong words end with the usage exit code, before any device is looked for.
  if (!change) return Fail(context, kExitUsage, problem.message);
  ServiceDevice found;
  if (int failed = FindServiceDevice(context, &found)) return failed;
  CBusSettingsModel model;
  if (int failed = ReadSettings(context, found, &model)) return failed;
  // Laid over the values just read rather than a blank model, so the record to be written starts
  // from the cable's present settings. Only the copy in memory changes here.
  change->ApplyTo(model);
  // The cable still holds its old settings at this point, so this is the last moment to save them.
  // The scope names the bus settings alone, as no pages or tuning are written.
  if (int failed = BackUpFirst(context, *found.device, found.resolved, PageContextOfDevice(*found.device), {.pages = {}, .bus = true, .tuning = false})) return failed;
  // An outcome other than kDone is reported as not written, whatever its cause.
  if (SaveBusSettings(found.device->Record().port, model) != BusSettingsOutcome::kDone) {
    return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kBusNotWritten));
  }
  // A finished write is not yet success: the settings are read again and compared with the record
  // that was sent.
  const SReadBack back = ReadBackBusSettings(found.device->Record().port, model.Record());
  // Tested before Same(), so that a failed read is reported as such and not as a difference.
  if (!back.read) return FailServiceCommand(context, kExitFailed, found.Say(text_ids::kReadBackBusNotRead));
  if (!back.Same()) {
    // Names the settings that differ, so the user can see which ones the cable did not take over.
    return FailServiceCommand(context, kExitFailed,
                              FormatText(LoadText(text_ids::kReadBackBusDiffers), found.device->GetKindName().c_str(),
                                         found.resolved.comName.c_str(), found.resolved.path.c_str(),
                                         JoinNames(back.differ).c_str()));
  }
  PrintOkResult(context);
  return kExitSuccess;
}

}  // namespace tavix::cli
