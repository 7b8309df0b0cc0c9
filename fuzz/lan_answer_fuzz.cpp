// SPDX-License-Identifier: GPL-3.0-or-later
// A datagram that answers the LAN discovery question, as the discovery, the settings
// exchange, the settings dialog and the subnet check read it.
//
// Input: the datagram, whole.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cable/device.h"
#include "fuzz/fuzz_input.h"
#include "lan/lan_answer.h"
#include "lan/lan_settings_request.h"
#include "lan/lan_subnet.h"
#include "session/lan_settings_commands.h"
#include "session/lan_settings_model.h"
#include "session/program_parts.h"

namespace tavix::fuzz {
namespace {

// The PC's interfaces the subnet rule compares with: one in the adapters' factory
// network, one elsewhere.
const std::vector<LocalSubnet> kInterfaces = {
    {{192, 168, 1, 10}, {255, 255, 255, 0}},
    {{198, 18, 0, 1}, {255, 255, 0, 0}},
};

}  // namespace
}  // namespace tavix::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavix::RegisterProgramParts();
  tavix::fuzz::QuietTheApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using namespace tavix::fuzz;
  const LanAnswer answer = StoreLanAnswer(data, size);

  // What the discovery makes of it: the device of the list.
  CDevice device(IdentityOfKind(kKindEgret));
  CDeviceRecord& record = device.Record();
  record.port.portKind = kPortLan;
  record.port.ipAddress = AnswerIpAddress(answer);
  record.port.macAddress = AnswerHardwareAddress(answer);
  record.version = AnswerVersion(answer);
  record.name = AnswerListName(answer);
  record.kind = AnswerDeviceKind(answer);
  Use(device.GetAccessText().size());
  Use(device.GetSerialText().size());
  Use(device.GetVersionText().size());
  Use(device.GetKindName().size());
  Use(HasAnswerMarker(answer));

  // What the settings dialog shows of it, and the request it would send back.
  CLanSettingsModel model;
  model.Load(&device, {answer});
  Use(model.Matched());
  const LanSettings settings = SettingsOfAnswer(answer);
  const LanSettingsRequest request = BuildSettingsRequest(settings, AnswerHardwareAddress(answer));
  // The settings exchange takes the datagram as it came, not the stored 122 bytes.
  Use(AnswerConfirmsSettings(data, size, request));
  Use(AnswerDhcpActive(answer));

  // The subnet check of the commands on a LAN adapter.
  Use(IsInLocalSubnet(AnswerSerialText(answer), {answer}, kInterfaces));
  return 0;
}
