// SPDX-License-Identifier: GPL-3.0-or-later
// The lower layers never reach up for the program's parts themselves: they are given
// them here, once the program's main has started.
#include "session/program_services.h"

#include <mutex>

#include "core/tavix_app.h"
#include "lan/lan_answer.h"
#include "session/current_device.h"
#include "session/network_messages.h"
#include "session/usb_messages.h"
#include "transport/channel.h"

namespace tavix {
namespace {

PortEnvironment ProgramPortEnvironment() {
  PortEnvironment environment;
  environment.serialDevicePath = [](int comIndex) { return TheApp().SerialPorts()->DevicePath(comIndex); };
  environment.guardedComIndex = [] { return TheApp().PortixGuard().GetComIndex(); };
  environment.usbCableHeld = [] { return TheApp().PortixGuard().GetMode() == CPortixGuard::kHoldsUsb; };
  environment.refreshSerialPorts = [] { TheApp().SetSerialPorts(TheApp().SerialPorts()->Refreshed()); };
  return environment;
}

}  // namespace

void InstallProgramServices() {
  static CNetworkMessages networkMessages;
  static CUsbMessages usbMessages;
  SetDefaultPortEnvironment(ProgramPortEnvironment());
  SetNetworkNotices(&networkMessages);
  SetUsbNotices(&usbMessages);
  static std::once_flag resetAdded;
  std::call_once(resetAdded, [] {
    TheApp().AddResetForTests([] {
      SharedLanAnswers().Clear();
      SetCurrentDevice(nullptr);
    });
  });
}

}  // namespace tavix
