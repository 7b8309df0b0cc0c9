// history: what changed between the device's firmware and the firmware folder's, as
// the desktop shows it on a double click on the device's row.
#include <cstdio>

#include "cli/commands.h"
#include "cli/device_on_port.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {

int RunHistory(const CliContext& context) {
  ResolvedPort resolved;
  std::unique_ptr<CDevice> device;
  if (int failed = FindDeviceOnPort(context, &resolved, &device)) return failed;
  const std::string from = device->GetVersionText();
  const std::string to = device->GetAvailableVersionText();
  const std::string history = device->GetHistoryText();
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("from", from).Member("to", to).Member("history", history).EndObject();
    PrintResult(json.Text());
  } else if (!history.empty()) {
    PrintResult(history);
  } else {
    // Not a failure: there is simply nothing between the two versions.
    std::fprintf(stderr, "%s\n", FormatText(LoadText(text_ids::kNoHistory), from.c_str(), to.c_str()).c_str());
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
