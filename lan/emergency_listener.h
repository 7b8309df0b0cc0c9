// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency-loader listener: asks by broadcast, every 10 s, whether an adapter in
// the emergency state is there ("EgrEt!SETIP" to UDP port 291, from the PC's port 295),
// until one answers with 6 bytes from port 291. Several listeners may exist; all but
// one wait until port 295 is free again.
//
// A listener ends promptly when it is stopped, whatever it waits for: its waits are
// woken, never sat out.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace tavix {

class CEmergencyListener {
 public:
  CEmergencyListener();
  // Stops the thread and waits for it (a moment at most).
  ~CEmergencyListener();
  CEmergencyListener(const CEmergencyListener&) = delete;
  CEmergencyListener& operator=(const CEmergencyListener&) = delete;

  // Listens on a thread of its own; `found` runs on that thread once an adapter
  // answered, and then the thread ends. False when this listener was started before.
  bool Start(std::function<void()> found);
  // Ends the listening at once and joins the thread. Safe to call twice.
  void Stop();
  // True once the listening has ended (an adapter answered, or it was stopped).
  bool Ended() const { return ended_.load(); }

  // Listens on the calling thread: true once an adapter answered; false when `limit`
  // passed first (none: no limit) or Stop was called.
  bool Listen(std::optional<std::chrono::milliseconds> limit);

 private:
  // Waits for the socket (or only the wake-up with socket -1) up to ms: 1 readable,
  // 0 time-out, -1 stopped.
  int Wait(int socket, int ms) const;

  int wake_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace tavix
