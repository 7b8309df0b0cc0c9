// lan set and lan factory-reset: the LAN settings dialog's two buttons from a terminal.
// The core runs the exchange and shows the program's own messages (on stderr here);
// this adds the exit code, the one failure line and the JSON result.
#include "cli/address_text.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/lan_settings_commands.h"

namespace tavix::cli {
namespace {

void PrintLanResult(const CliContext& context, bool ok, const std::optional<MacAddress>& mac) {
  if (!context.options.json) return;
  CJsonWriter json;
  json.BeginObject().Member("result", ok ? "ok" : "failed");
  if (mac) json.Member("mac", MacText(*mac));
  json.EndObject();
  PrintResult(json.Text());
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
  const LanSetOutcome outcome = SetLanAdapterSettings(mac, ChangeOf(context.options));
  PrintLanResult(context, outcome == LanSetOutcome::kConfirmed, mac);
  switch (outcome) {
    case LanSetOutcome::kConfirmed: return kExitSuccess;
    case LanSetOutcome::kNotConfirmed:
      return Fail(context, kExitFailed, FormatText(LoadText(text_ids::kLanSetNotConfirmed), macText.c_str()));
    case LanSetOutcome::kAdapterNotFound:
      return Fail(context, kExitFailed, FormatText(LoadText(text_ids::kLanAdapterNotFound), macText.c_str()));
    case LanSetOutcome::kSocketError: break;
  }
  return Fail(context, kExitFailed, LoadText(text_ids::kLanSocketNotOpened));
}

int RunLanFactoryReset(const CliContext& context) {
  // --yes stands for the two answers that go on (Yes, then No to "cancel?"), so the
  // questions are not asked at all rather than answered with yes.
  const LanResetOutcome outcome = ResetLanAdaptersToFactory(!context.options.yes);
  PrintLanResult(context, outcome == LanResetOutcome::kSent, std::nullopt);
  switch (outcome) {
    case LanResetOutcome::kSent: return kExitSuccess;
    case LanResetOutcome::kDeclined: return Fail(context, kExitFailed, LoadText(text_ids::kLanResetDeclined));
    case LanResetOutcome::kSendFailed: return Fail(context, kExitFailed, LoadText(text_ids::kLanResetNotSent));
    case LanResetOutcome::kSocketError: break;
  }
  return Fail(context, kExitFailed, LoadText(text_ids::kLanSocketNotOpened));
}

}  // namespace tavix::cli
