// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The devices of a fleet update side by side: one job per channel, each job updating
// its channel's devices one after the other, at most `jobs` jobs at once. A channel is
// what two devices cannot share at the same time: the serial port's device node (two
// COM numbers can name the same node), the USB cable, and a LAN adapter's address: the
// adapters' updates share the PC's datagram port, but each hears only its own adapter
// there (lan/lan_channel.h), so adapters are updated side by side. A device that fails
// neither stops nor slows the others.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cable/update_mode.h"
#include "session/fleet_update.h"

namespace tavix {

class CDevice;
class IProgressDisplay;

// The channel the device is reached over, as a key: equal keys are never used at once.
std::string FleetChannelKey(const CDevice& device);

struct FleetJobHooks {
  // The bar of one device; called on the job's thread before that device starts, and
  // the display must stay valid until `finished` was called for it.
  std::function<IProgressDisplay&(std::size_t item)> progressOf;
  // On the job's thread, right before and right after the device's update.
  std::function<void(std::size_t item)> started;
  std::function<void(std::size_t item)> finished;
  // Asked before each device starts; false lets no new device start (the running ones
  // are brought to their end) and marks the devices left not attempted.
  std::function<bool()> mayStart;
};

// Runs every planned item of plan (indexes into plan in the hooks); jobs = 0 runs every
// channel at once. Returns when every job has ended.
void RunFleetJobs(std::vector<FleetItem>& plan, UpdateMode mode, std::size_t jobs, const FleetJobHooks& hooks);

}  // namespace tavix
