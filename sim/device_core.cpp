#include "sim/device_core.h"

namespace tavix::sim {

const char* ModeName(DeviceModeId mode) {
  switch (mode) {
    case DeviceModeId::Firmware: return "firmware";
    case DeviceModeId::BootLoader: return "boot loader";
    case DeviceModeId::BootLoaderHeld: return "boot loader (held)";
  }
  return "?";
}

}  // namespace tavix::sim
