// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/emergency_listeners.h"

#include <algorithm>

#include "lan/emergency_listener.h"

namespace tavix {

CEmergencyListeners::CEmergencyListeners() = default;

CEmergencyListeners::~CEmergencyListeners() { StopAll(); }

void CEmergencyListeners::Start(std::function<void()> found) {
  std::vector<std::unique_ptr<CEmergencyListener>> ended;
  {
    std::lock_guard lock(mutex_);
    // Listeners that found their adapter have ended; their threads are joined outside the lock.
    auto done = std::stable_partition(listeners_.begin(), listeners_.end(),
                                      [](const auto& l) { return !l->Ended(); });
    std::move(done, listeners_.end(), std::back_inserter(ended));
    listeners_.erase(done, listeners_.end());
    auto listener = std::make_unique<CEmergencyListener>();
    listener->Start(std::move(found));
    listeners_.push_back(std::move(listener));
  }
  ended.clear();
}

void CEmergencyListeners::StopAll() {
  std::vector<std::unique_ptr<CEmergencyListener>> all;
  {
    std::lock_guard lock(mutex_);
    // The swap leaves listeners_ empty, so the destructor's call after an explicit StopAll finds
    // nothing more to stop.
    all.swap(listeners_);
  }
  for (auto& listener : all) listener->Stop();
}

int CEmergencyListeners::Listening() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(listeners_.begin(), listeners_.end(),
                                        [](const auto& l) { return !l->Ended(); }));
}

}  // namespace tavix
