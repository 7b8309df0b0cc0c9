// SPDX-License-Identifier: GPL-3.0-or-later
// history: what changed between the device's firmware and the firmware folder's, as
// the desktop shows it on a double click on the device's row.
#include <cstdio>

#include "cli/commands.h"
#include "cli/device_on_port.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "cli/unusable_firmware_text.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"

namespace tavix::cli {

int RunHistory(const CliContext& context) {
  ResolvedPort resolved;
  std::unique_ptr<CDevice> device;
  if (int failed = FindDeviceOnPort(context, &resolved, &device)) return failed;
  // Without a firmware file there is no version to reach and no history to read.
  if (!device->FirmwareOffer()) {
    const std::string unusable = UnusableFirmwareText(UnusableFirmwareFiles(device->GetKind()));
    return Fail(context, kExitFailed,
                FormatText(LoadText(text_ids::kNoFirmwareFile), device->GetKind(), device->GetKindName().c_str(),
                           FirmwareDirectory().c_str()) +
                    (unusable.empty() ? "" : ": " + unusable));
  }
  const std::string from = device->GetVersionText();
  const std::string to = device->GetAvailableVersionText();
  const std::string history = device->GetHistoryText();
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("from", from).Member("to", to).Member("history", history).EndObject();
    PrintResult(json.Text());
  } else if (!history.empty()) {
    PrintResult(TerminalLines(history));
  } else {
    // Not a failure: there is simply nothing between the two versions.
    std::fprintf(stderr, "%s\n",
                 FormatText(LoadText(text_ids::kNoHistory), TerminalText(from).c_str(), TerminalText(to).c_str()).c_str());
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
