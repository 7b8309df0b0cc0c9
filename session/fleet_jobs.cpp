// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/fleet_jobs.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "cable/device.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "session/update_session.h"
#include "transport/ipv4.h"
#include "transport/port_info.h"

namespace tavix {
namespace {

// At most n holders at once; n = 0 is no bound.
class CJobSlots {
 public:
  explicit CJobSlots(std::size_t n) : free_(n), bounded_(n > 0) {}
  void Acquire() {
    if (!bounded_) return;
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return free_ > 0; });
    --free_;
  }
  void Release() {
    if (!bounded_) return;
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t free_;
  bool bounded_;
};

// Symbolic links (the names udev gives a cable) lead to the node the port really is.
std::string NodeOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path node = std::filesystem::weakly_canonical(path, error);
  return error ? path : node.string();
}

void RunItem(FleetItem& item, UpdateMode mode, std::size_t i, std::size_t n, IProgressDisplay& bar) {
  CFleetProgress progress(bar);
  progress.SetDevice(i, n);
  item.outcome = RunDeviceUpdate(*item.device, mode, progress, &item.historyProblem, &item.seconds);
  item.result = item.outcome.Succeeded() ? FleetResult::kOk : FleetResult::kFailed;
  if (item.outcome.Succeeded()) item.to = item.device->GetVersionText();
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

void RunFleetJobs(std::vector<FleetItem>& plan, UpdateMode mode, std::size_t jobs, const FleetJobHooks& hooks) {
  // The channels in the order their first device comes in the plan, each with its
  // devices in plan order; the number each device has among all that are updated.
  std::vector<std::vector<std::size_t>> channels;
  std::map<std::string, std::size_t> channelOf;
  std::vector<std::size_t> number(plan.size(), 0);
  std::size_t count = 0;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].result != FleetResult::kPlanned) continue;
    number[i] = ++count;
    const auto [it, added] = channelOf.try_emplace(FleetChannelKey(*plan[i].device), channels.size());
    if (added) channels.emplace_back();
    channels[it->second].push_back(i);
  }
  CJobSlots slots(jobs);
  std::vector<std::thread> threads;
  threads.reserve(channels.size());
  for (const std::vector<std::size_t>& items : channels) {
    threads.emplace_back([&, items] {
      slots.Acquire();
      for (std::size_t i : items) {
        if (hooks.mayStart && !hooks.mayStart()) {
          plan[i].result = FleetResult::kNotAttempted;
          continue;
        }
        if (hooks.started) hooks.started(i);
        RunItem(plan[i], mode, number[i], count, hooks.progressOf(i));
        if (hooks.finished) hooks.finished(i);
      }
      slots.Release();
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace tavix
