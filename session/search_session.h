// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One search as both front ends run it: the discovery answers of the last search
// forgotten, the guard read again, the bar set up, then one probe per candidate of the
// chosen transports, each stepping the bar twice. The search is over when its own
// count of running probes reaches zero.
#include <cstddef>
#include <functional>

#include "cable/search.h"

namespace tavix {

class IProgressDisplay;

class CSearchSession {
 public:
  struct Hooks {
    // Whether the bar may still be touched; asked on the probe threads.
    std::function<bool()> barAlive;
    // Once, on the thread of the last probe to end.
    std::function<void()> finished;
  };

  // Forgets the old answers, reads the guard again and shows the bar at 0 with the
  // search label.
  static void Begin(IProgressDisplay& bar);
  // The candidates of the chosen transports, in search order.
  static CChannelList Candidates(const SearchTransports& transports, const std::function<void()>& afterLan = {});
  // Starts one probe per candidate after the probes of the last search have ended.
  // With no candidates nothing starts and `finished` is not called.
  void StartProbes(const CChannelList& candidates, IDeviceList& list, IProgressDisplay& bar, Hooks hooks);
  // Joins every probe started so far.
  void Wait() { run_.Wait(); }
  bool Running() const { return run_.Running(); }

 private:
  CSearchRun run_;
};

}  // namespace tavix
