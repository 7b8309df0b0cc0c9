// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/device_core.h"

namespace tavix::sim {

const char* ModeName(DeviceModeId mode) {
  switch (mode) {
    case DeviceModeId::Firmware: return "firmware";
    case DeviceModeId::BootLoader: return "boot loader";
    case DeviceModeId::BootLoaderHeld: return "boot loader (held)";
    case DeviceModeId::LoaderStub: return "loader stub";
    case DeviceModeId::FlashLoader: return "flash loader";
    case DeviceModeId::PoweredOff: return "powered off";
    case DeviceModeId::Unresponsive: return "not responding";
    case DeviceModeId::Wren: return "Wren mode";
    case DeviceModeId::PpiBoot: return "PPI mode";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers that
  // warn about unhandled enumerators can flag a new mode.
  return "?";
}

}  // namespace tavix::sim
