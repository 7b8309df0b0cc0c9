// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/port_holder.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "transport/port_survey.h"

namespace tavix::testing {

// Tells from a port's lock file whether a given process holds the port, either at once or by
// polling every 5 ms. The file is opened anew for each look, and one that is missing, empty or not
// numeric counts as not held.
bool PortHeldBy(const std::string& devicePath, pid_t pid) {
  std::ifstream lock(UucpLockPath(PortPlaces::FromEnvironment().lockDir, devicePath));
  long named = 0;
  return static_cast<bool>(lock >> named) && named == static_cast<long>(pid);
}

bool WaitUntilPortHeldBy(const std::string& devicePath, pid_t pid, std::chrono::milliseconds guard) {
  const auto giveUp = std::chrono::steady_clock::now() + guard;
  while (!PortHeldBy(devicePath, pid)) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tavix::testing
