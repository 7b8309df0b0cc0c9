#pragma once
// The firmware update of one found device: brings it into its boot loader, burns the
// offered firmware for the mode and starts it, as its kind's update path says.
#include "firmware/update_outcome.h"

namespace tavix {

class CDevice;

// On success the device record carries the new version. The device's progress display
// sees the burn.
UpdateOutcome UpdateDevice(CDevice& device, int mode);

}  // namespace tavix
