// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which devices of an update run may be written at the same time: never two on one
// channel, and at most `jobs` at once. A channel is what two devices cannot share at the
// same time: the serial port's device node (two COM numbers can name the same node), the
// USB cable, and a LAN adapter's address: the adapters' updates share the PC's datagram
// port, but each hears only its own adapter there (lan/lan_channel.h), so adapters are
// updated side by side. The rule holds no thread of its own: the update run
// (update_run.h) asks it on the run's owner thread.
#include <cstddef>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavix {

class CDevice;

// The channel the device is reached over, as a key: equal keys are never used at once.
std::string FleetChannelKey(const CDevice& device);

class CFleetJobs {
 public:
  // jobs = 0: no bound but the channels.
  explicit CFleetJobs(std::size_t jobs) : bound_(jobs) {}

  // A device that waits for its turn; `item` is the caller's number for it.
  void Queue(std::size_t item, const CDevice& device);
  // The device that waited longest of those that may start now, counted as running from
  // here; none while the bound is reached or every waiting device's channel is in use.
  std::optional<std::size_t> TakeStartable();
  // The device's update is over: its channel and its job are free again.
  void Ended(std::size_t item);
  // Every waiting device, in the order queued, taken out of the queue (a stop).
  std::vector<std::size_t> TakeWaiting();

  std::size_t RunningCount() const { return running_.size(); }
  bool AnyWaiting() const { return !waiting_.empty(); }

 private:
  struct SEntry {
    std::size_t item;
    std::string channel;
  };
  std::size_t bound_;
  std::list<SEntry> waiting_;
  std::list<SEntry> running_;
  std::multiset<std::string> channelsInUse_;
};

}  // namespace tavix
