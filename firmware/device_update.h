// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware update of one found device: brings it into its boot loader, burns the
// offered firmware for the mode and starts it, as its kind's update path says.
#include "cable/update_mode.h"
#include "firmware/config_blocks.h"
#include "firmware/update_outcome.h"
#include "firmware/update_phase.h"

namespace tavix {

class CDevice;

// On success the device record carries the new version. The device's progress display
// sees the burn. The configuration blocks written carry `when` as their build time.
// `start` says where the device is: running its firmware, left in a loader at a phase
// an earlier update reached, or about to be power-cycled by the user. `phases`, if
// given, is told of each phase the update reaches.
UpdateOutcome UpdateDevice(CDevice& device, UpdateMode mode, const SBuildTime& when, const SUpdateStart& start = {},
                           IUpdatePhases* phases = nullptr);
// The same at the local time now.
UpdateOutcome UpdateDevice(CDevice& device, UpdateMode mode, const SUpdateStart& start = {}, IUpdatePhases* phases = nullptr);

// What a kind whose update path asks for a preparation runs before its loader is
// started: 0 when it was done, else the socket error that stopped it. The LAN layer
// installs it; without one the preparation fails.
using UpdatePreparation = int (*)(const CDevice& device);
bool RegisterUpdatePreparation(UpdatePreparation preparation);

}  // namespace tavix
