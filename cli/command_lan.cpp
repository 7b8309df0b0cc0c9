// SPDX-License-Identifier: GPL-3.0-or-later
// lan set and lan factory-reset: the LAN settings dialog's two buttons from a terminal.
// The core runs the exchange and shows the program's own messages (on stderr here);
// this adds the backups before, the exit code, the one failure line and the JSON result.
#include "cli/address_text.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/lan_refusal_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/lan_settings_backup.h"
#include "session/lan_settings_commands.h"

namespace tavix::cli {
namespace {

// The result document; a failed one carries the failure line's text.
void PrintLanResult(const CliContext& context, bool ok, const std::optional<MacAddress>& mac,
                    const std::string& failure = {}) {
  if (!context.options.json) return;
  CJsonWriter json;
  json.BeginObject().Member("result", ok ? "ok" : "failed");
  if (mac) json.Member("mac", MacText(*mac));
  if (!ok) json.Member("error", FailureDetail(failure));
  json.EndObject();
  PrintResult(json.Text());
}

int FailWithResult(const CliContext& context, int exitCode, const std::optional<MacAddress>& mac,
                   const std::string& failure) {
  PrintLanResult(context, false, mac, failure);
  return Fail(context, exitCode, failure);
}

LanSettingsChange ChangeOf(const CliOptions& options) {
  LanSettingsChange change;
  change.ipAddress = options.ipAddress;
  change.subnetMask = options.subnetMask;
  change.gateway = options.gateway;
  change.dhcp = options.dhcp;
  change.name = options.adapterName;
  return change;
}

}  // namespace

int RunLanSet(const CliContext& context) {
  const MacAddress mac = *context.options.mac;
  const std::string macText = MacText(mac);
  LanAddressProblem refused;
  std::vector<Ipv4Address> sharers;
  std::string backupProblem;
  // An adapter that did not answer has no settings to keep: a complete change would
  // still go out, so that is a backup that cannot be read.
  auto backUp = [&](const LanAnswer* current) {
    if (context.options.noBackup) return true;
    backupProblem = current ? BackUpLanAnswers(context, {*current})
                            : FormatText(LoadText(text_ids::kBackupPartNotRead), kLanPartName);
    return backupProblem.empty();
  };
  SReadBack readBack;
  switch (SetLanAdapterSettings(mac, ChangeOf(context.options), &refused, &sharers, backUp, &readBack)) {
    case LanSetOutcome::kConfirmed: PrintLanResult(context, true, mac); return kExitSuccess;
    case LanSetOutcome::kNotConfirmed: {
      std::string failure = FormatText(LoadText(text_ids::kLanSetNotConfirmed), macText.c_str());
      if (const std::string problem = LanReadBackProblem(mac, readBack); !problem.empty()) failure += "; " + problem;
      return FailWithResult(context, kExitFailed, mac, failure);
    }
    case LanSetOutcome::kNoBackup:
      return FailWithResult(context, kExitFailed, mac,
                            FormatText(LoadText(text_ids::kLanBackupStopsCommand), macText.c_str(),
                                       backupProblem.c_str()));
    case LanSetOutcome::kAdapterNotFound:
      return FailWithResult(context, kExitFailed, mac,
                            FormatText(LoadText(text_ids::kLanAdapterNotFound), macText.c_str()));
    case LanSetOutcome::kRefused:
      return FailWithResult(context, kExitUsage, mac, LanRefusalText(refused, context.options));
    case LanSetOutcome::kAddressShared: {
      std::string addresses;
      for (const Ipv4Address& address : sharers) addresses += (addresses.empty() ? "" : ", ") + ToText(address);
      return FailWithResult(context, kExitUsage, mac,
                            FormatText(LoadText(text_ids::kLanHardwareAddressShared), addresses.c_str(),
                                       macText.c_str()));
    }
    case LanSetOutcome::kSocketError: break;
  }
  return FailWithResult(context, kExitFailed, mac, LoadText(text_ids::kLanSocketNotOpened));
}

int RunLanFactoryReset(const CliContext& context) {
  // --yes stands for the two answers that go on (Yes, then No to "cancel?"), so the
  // questions are not asked at all rather than answered with yes.
  std::string backupProblem;
  auto backUp = [&] {
    if (context.options.noBackup) return true;
    std::vector<LanAnswer> answers;
    backupProblem = AskEveryLanAdapter(&answers) ? BackUpLanAnswers(context, answers)
                                                 : FormatText(LoadText(text_ids::kBackupPartNotRead), kLanPartName);
    return backupProblem.empty();
  };
  switch (ResetLanAdaptersToFactory(!context.options.yes, backUp)) {
    case LanResetOutcome::kSent: PrintLanResult(context, true, std::nullopt); return kExitSuccess;
    case LanResetOutcome::kNoBackup:
      return FailWithResult(context, kExitFailed, std::nullopt,
                            FormatText(LoadText(text_ids::kLanBackupStopsCommand),
                                       LoadText(text_ids::kLanAnsweringAdapters).c_str(), backupProblem.c_str()));
    case LanResetOutcome::kDeclined:
      return FailWithResult(context, kExitFailed, std::nullopt, LoadText(text_ids::kLanResetDeclined));
    case LanResetOutcome::kSendFailed:
      return FailWithResult(context, kExitFailed, std::nullopt, LoadText(text_ids::kLanResetNotSent));
    case LanResetOutcome::kSocketError: break;
  }
  return FailWithResult(context, kExitFailed, std::nullopt, LoadText(text_ids::kLanSocketNotOpened));
}

}  // namespace tavix::cli
