// SPDX-License-Identifier: GPL-3.0-or-later
// identify: the one device on a port, with its boot identity.
#include "cli/commands.h"
#include "cli/device_on_port.h"
#include "cli/device_output.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/report.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {

// Collects the facts once and prints them in one of two forms; the notes follow in both, and
// neither they nor a loader state changes the exit code.
int RunIdentify(const CliContext& context) {
  ResolvedPort resolved;
  std::unique_ptr<CDevice> device;
  if (int failed = FindDeviceOnPort(context, &resolved, &device)) return failed;
  const DeviceReport facts = ReportOf(*device, true);
  if (context.options.json) {
    CJsonWriter json;
    WriteDeviceJson(json, facts);
    PrintResult(json.Text());
  } else {
    PrintResult(DeviceDetails(facts));
  }
  // An unset list is treated like an empty one and gives no notes.
  for (const UnusableFirmwareFile& file : facts.unusableFiles.value_or(std::vector<UnusableFirmwareFile>{})) {
    Note(context, UnusableFirmwareText({file}));
  }
  // A device in a loader state other than kNone gets the hint to recover it, with the port as the
  // user typed it. The port option must be set here, since it is dereferenced.
  if (device->Record().loader != LoaderState::kNone) {
    Note(context, FormatText(LoadText(text_ids::kRecoverHint), context.options.port->c_str()));
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
