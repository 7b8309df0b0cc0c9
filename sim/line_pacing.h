// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated serial line between the program and a cable: bytes in both directions
// cross it no faster than the configured baud rate allows.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/fault_injector.h"
#include "sim/pty_endpoint.h"

namespace tavix::sim {

using SimClock = std::chrono::steady_clock;

// Start bit, 8 data bits, parity bit, stop bit: the cables' character format.
inline constexpr int kBitsPerCharacter = 11;
// The flash loader's line speed: the program opens its port at this rate in loader mode.
inline constexpr unsigned kFlashLoaderBaud = 19200;

// Time one character occupies the line at `baud`; zero when pacing is off (baud 0).
SimClock::duration CharacterTime(unsigned baud);

// Keeps the time at which one direction of the line is free again.
class CLinePacer {
 public:
  // A character that is ready to be sent at `ready` has crossed the line completely at
  // the returned time; the line is busy until then.
  SimClock::time_point Take(SimClock::time_point ready, unsigned baud);
  void Reset() { lineFree_ = {}; }

 private:
  SimClock::time_point lineFree_{};
};

class CSimLine {
 public:
  enum class Result { Byte, Timeout, Stopped };

  explicit CSimLine(CPtyEndpoint& endpoint) : endpoint_(endpoint) {}

  // 0 turns pacing off. May be called from any thread; applies to the next byte.
  void SetBaud(unsigned baud) { baud_.store(baud); }
  // The speed the line runs at now: the flash loader runs at its own rate (kFlashLoaderBaud
  // unless set otherwise) whatever the configured rate, when pacing is on at all.
  unsigned Baud() const;
  void SetFlashLoaderSpeed(bool on) { flashLoaderSpeed_.store(on); }
  // A real RAM loader always runs at kFlashLoaderBaud; another rate lets a benchmark keep
  // one rate on the line for a whole update.
  void SetFlashLoaderBaud(unsigned baud) { flashLoaderBaud_.store(baud); }

  // Received bytes may be lost or changed on request; set before the cable runs.
  void SetFaults(CFaultInjector* faults) { faults_ = faults; }

  // One byte from the program, not earlier than the line could have carried it. A byte
  // the line loses is skipped and the wait starts again.
  Result ReadByte(std::uint8_t* byte, std::chrono::milliseconds timeout);
  // Forgets the bytes received and not yet read (what a restarting device would lose).
  void DiscardInput();

  // Sends bytes to the program, each one released only when the line has carried it.
  // False when the endpoint stops or the program does not take them.
  bool Write(const std::vector<std::uint8_t>& bytes);
  bool WriteByte(std::uint8_t byte);

  bool StopRequested() const { return endpoint_.StopRequested(); }

 private:
  struct Arrival {
    std::uint8_t byte;
    SimClock::time_point at;
  };
  bool WritePaced(const std::uint8_t* data, std::size_t length, unsigned baud);
  Result ReadArrivedByte(std::uint8_t* byte, std::chrono::milliseconds timeout);

  CPtyEndpoint& endpoint_;
  CFaultInjector* faults_ = nullptr;
  std::atomic<unsigned> baud_{0};
  std::atomic<bool> flashLoaderSpeed_{false};
  std::atomic<unsigned> flashLoaderBaud_{kFlashLoaderBaud};
  std::deque<Arrival> received_;
  CLinePacer incoming_;
  CLinePacer outgoing_;
};

}  // namespace tavix::sim
