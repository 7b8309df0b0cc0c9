// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/fleet_jobs.h"

#include <algorithm>
#include <filesystem>

#include "cable/device.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "transport/ipv4.h"
#include "transport/port_info.h"

namespace tavix {
namespace {

// Symbolic links (the names udev gives a cable) lead to the node the port really is.
std::string NodeOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path node = std::filesystem::weakly_canonical(path, error);
  return error ? path : node.string();
}

}  // namespace

std::string FleetChannelKey(const CDevice& device) {
  const CPortInfo& port = device.Record().port;
  switch (port.portKind) {
    case kPortCom: {
      const std::string path = TheApp().SerialPorts()->DevicePath(port.comIndex);
      return "serial:" + (path.empty() ? "COM" + std::to_string(port.comIndex + 1) : NodeOf(path));
    }
    case kPortUsb: return "usb";
    // Each adapter has its own stream, and its own share of the datagram port, keyed by
    // its address; two rows of one adapter (heard on two interfaces) are one channel.
    case kPortLan: return "lan:" + ToText(port.ipAddress);
    default: return "port-kind:" + std::to_string(port.portKind);
  }
}

void CFleetJobs::Queue(std::size_t item, const CDevice& device) {
  waiting_.push_back({item, FleetChannelKey(device)});
}

std::optional<std::size_t> CFleetJobs::TakeStartable() {
  if (bound_ > 0 && running_.size() >= bound_) return std::nullopt;
  const auto free = std::find_if(waiting_.begin(), waiting_.end(),
                                 [this](const SEntry& entry) { return channelsInUse_.count(entry.channel) == 0; });
  if (free == waiting_.end()) return std::nullopt;
  channelsInUse_.insert(free->channel);
  running_.splice(running_.end(), waiting_, free);
  return running_.back().item;
}

void CFleetJobs::Ended(std::size_t item) {
  const auto entry =
      std::find_if(running_.begin(), running_.end(), [item](const SEntry& running) { return running.item == item; });
  if (entry == running_.end()) return;
  channelsInUse_.erase(channelsInUse_.find(entry->channel));
  running_.erase(entry);
}

std::vector<std::size_t> CFleetJobs::TakeWaiting() {
  std::vector<std::size_t> items;
  for (const SEntry& entry : waiting_) items.push_back(entry.item);
  waiting_.clear();
  return items;
}

}  // namespace tavix
