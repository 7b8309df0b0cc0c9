// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search over the chosen transports: the candidates of each transport, one probe
// thread per candidate, each identifying what answers there and adding it to the
// device list. The window and the terminal program drive the same search; what they
// show while it runs comes through the hooks.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "cable/device.h"
#include "transport/channel.h"

namespace tavix {

struct SearchTransports {
  bool serial = false;
  bool usb = false;
  bool lan = false;
  bool Any() const { return serial || usb || lan; }
};

// The candidates of the chosen transports in search order: serial, USB, LAN. Runs the
// enumerations on the calling thread (the serial one opens and closes every port).
// afterLan runs right after the LAN candidates were appended.
CChannelList BuildCandidateList(const SearchTransports& transports,
                                const std::function<void()>& afterLan = {});

class CSearchRun {
 public:
  struct Hooks {
    // Before and after the identification of each candidate (twice per probe).
    std::function<void()> step;
    // After a probe's second step, on the probe's thread.
    std::function<void()> probeFinished;
    // Once, after the probeFinished of the last probe still running, on its thread.
    std::function<void()> allFinished;
  };

  CSearchRun() = default;
  // Waits for every probe: no probe outlives the search that started it.
  ~CSearchRun();
  CSearchRun(const CSearchRun&) = delete;
  CSearchRun& operator=(const CSearchRun&) = delete;

  // Starts one probe thread per candidate. The candidates' descriptors are copied
  // before this returns, so the list may go away afterwards. list and hooks must stay
  // usable until Wait returns.
  void Start(const CChannelList& candidates, IDeviceList& list, Hooks hooks);
  // Joins every probe thread started so far.
  void Wait();
  bool Running() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::atomic<int> running_{0};
};

}  // namespace tavix
