// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/service_device.h"

#include "cli/device_on_port.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/local_subnet_check.h"

namespace tavix::cli {

// Dereferences device, so call it after FindDeviceOnPort has succeeded.
std::string ServiceDevice::Say(int textId) const {
  return FormatText(LoadText(textId), device->GetKindName().c_str(), resolved.comName.c_str(), resolved.path.c_str());
}

int FindServiceDevice(const CliContext& context, ServiceDevice* found) {
  if (int failed = FindDeviceOnPort(context, &found->resolved, &found->device)) return failed;
  if (found->device->Record().loader != LoaderState::kNone) {
    return FailServiceCommand(context, kExitFailed, found->Say(text_ids::kServiceDeviceInLoader));
  }
  if (!ConfirmLocalSubnet(*found->device)) {
    return FailServiceCommand(context, kExitFailed,
                          FormatText(LoadText(text_ids::kServiceOutsideSubnet), found->resolved.comName.c_str()));
  }
  return kExitSuccess;
}

void PrintOkResult(const CliContext& context) {
  if (!context.options.json) return;
  CJsonWriter json;
  json.BeginObject().Member("result", "ok").EndObject();
  PrintResult(json.Text());
}

int FailServiceCommand(const CliContext& context, int exitCode, const std::string& message) {
  if (context.options.json) {
    CJsonWriter json;
    json.BeginObject().Member("result", "failed").Member("error", FailureDetail(message)).EndObject();
    // PrintResult marks the result as printed, so Fail below adds the stderr line but no second
    // JSON document.
    PrintResult(json.Text());
  }
  return Fail(context, exitCode, message);
}

}  // namespace tavix::cli
