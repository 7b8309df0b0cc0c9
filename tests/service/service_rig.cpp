// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/service/service_rig.h"

#include "core/tavix_app.h"
#include "tests/support/wire.h"
#include "transport/port_info.h"

namespace tavix::testing {

// The application object is shared by all tests in the process, so it is reset before the recorder
// is attached, and again in TearDown.
void ServiceRig::SetUp() {
  TheApp().ResetForTests();
  TheApp().SetMessageSink(&messages);
}

void ServiceRig::TearDown() {
  if (cable) cable->Stop();
  TheApp().ResetForTests();
}

// A second call replaces both cable and device_, so references from an earlier call must not be
// used afterwards.
sim::CSimCable& ServiceRig::StartCable(sim::CableConfig config, std::function<void(const std::string&)> trace) {
  cable = std::make_unique<sim::CSimCable>(config);
  // Set before Start, so that the trace is in place for the cable's first events.
  if (trace) cable->SetTrace(std::move(trace));
  std::string error;
  EXPECT_TRUE(cable->Start(&error)) << error;
  TheApp().SetSerialPorts(CSerialPortTable({{0, cable->DevicePath()}}, {}));
  device_ = CreateDeviceOfKind(config.kind);
  device_->Record().port = Com1();
  device_->Record().kind = config.kind;
  return *cable;
}

std::unique_ptr<CDevice> ServiceRig::LanDevice(int kind, std::array<std::uint8_t, 4> ip) {
  std::unique_ptr<CDevice> device = CreateDeviceOfKind(kind);
  device->Record().kind = kind;
  device->Record().port.portKind = kPortLan;
  device->Record().port.ipAddress = ip;
  return device;
}

}  // namespace tavix::testing
