// identify: the one device on a port, with its boot identity.
#include "cli/commands.h"
#include "cli/device_on_port.h"
#include "cli/device_output.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"

namespace tavix::cli {

int RunIdentify(const CliContext& context) {
  ResolvedPort resolved;
  std::unique_ptr<CDevice> device;
  if (int failed = FindDeviceOnPort(context, &resolved, &device)) return failed;
  const DeviceFacts facts = FactsOf(*device, true);
  if (context.options.json) {
    CJsonWriter json;
    WriteDeviceJson(json, facts);
    PrintResult(json.Text());
  } else {
    PrintResult(DeviceDetails(facts));
  }
  return kExitSuccess;
}

}  // namespace tavix::cli
