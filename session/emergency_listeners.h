// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency-loader listeners of a window: one from its start and one for every
// search of the LAN. All of them end when the window goes, at once.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavix {

class CEmergencyListener;

class CEmergencyListeners {
 public:
  CEmergencyListeners();
  ~CEmergencyListeners();
  CEmergencyListeners(const CEmergencyListeners&) = delete;
  CEmergencyListeners& operator=(const CEmergencyListeners&) = delete;

  // One more listener; `found` runs on its thread when an adapter answered it.
  void Start(std::function<void()> found);
  // Ends every listener and waits for their threads (a moment, never a receive time).
  void StopAll();
  // Listeners still listening.
  int Listening() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<CEmergencyListener>> listeners_;
};

}  // namespace tavix
