#pragma once
// What a channel needs to know of the program around it, given to it when it is made:
// where a COM number leads and which port another program holds. The transports
// never reach for the program's settings themselves.
#include <functional>
#include <string>

namespace tavix {

struct PortEnvironment {
  // The device path behind a 0-based COM index; empty when the number leads nowhere.
  std::function<std::string(int comIndex)> serialDevicePath;
  // The 0-based COM index of the port another program holds, which is never opened;
  // -1 for none.
  std::function<int()> guardedComIndex;
  // True while another program holds the USB cable, which is then never opened.
  std::function<bool()> usbCableHeld;

  std::string DevicePath(int comIndex) const { return serialDevicePath ? serialDevicePath(comIndex) : std::string(); }
  int GuardedComIndex() const { return guardedComIndex ? guardedComIndex() : -1; }
  bool UsbCableHeld() const { return usbCableHeld ? usbCableHeld() : false; }
};

// The environment of the channels CreateChannel makes; the program installs its own
// at start-up. Until then no COM number leads anywhere.
void SetDefaultPortEnvironment(PortEnvironment environment);
PortEnvironment DefaultPortEnvironment();

}  // namespace tavix
