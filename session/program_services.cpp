// Gives the lower layers what they need of the program, once, before main runs: the
// serial port table and the guard for the channels, the message boxes for the
// network transports' and the USB cable's events. Every program and test links the
// session layer, so the lower layers never reach up for these themselves.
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
  return environment;
}

bool InstallProgramServices() {
  static CNetworkMessages networkMessages;
  static CUsbMessages usbMessages;
  SetDefaultPortEnvironment(ProgramPortEnvironment());
  SetNetworkNotices(&networkMessages);
  SetUsbNotices(&usbMessages);
  TheApp().AddResetForTests([] {
    SharedLanAnswers().Clear();
    SetCurrentDevice(nullptr);
  });
  return true;
}

[[maybe_unused]] const bool kInstalled = InstallProgramServices();

}  // namespace
}  // namespace tavix
