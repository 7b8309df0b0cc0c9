// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/line_pacing.h"

#include <algorithm>
#include <thread>

namespace tavix::sim {
namespace {

// How long the program may leave the device's bytes untaken before a write gives up.
constexpr std::chrono::milliseconds kWriteTimeout{5000};

}  // namespace

SimClock::duration CharacterTime(unsigned baud) {
  if (baud == 0) return SimClock::duration::zero();
  // Rounds up to whole nanoseconds, so pacing never runs faster than the line: at 9600 baud, 11
  // bits give 1145833.3 and the result is 1145834 ns.
  return std::chrono::duration_cast<SimClock::duration>(std::chrono::nanoseconds(
      (static_cast<std::int64_t>(kBitsPerCharacter) * 1000000000LL + baud - 1) / baud));
}

SimClock::time_point CLinePacer::Take(SimClock::time_point ready, unsigned baud) {
  // A character ready while the line is busy queues behind the previous one; after an idle gap it
  // starts at its own ready time, so unused line time is not saved up for a later burst.
  SimClock::time_point start = std::max(ready, lineFree_);
  lineFree_ = start + CharacterTime(baud);
  return lineFree_;
}

unsigned CSimLine::Baud() const {
  const unsigned baud = baud_.load();
  return baud != 0 && flashLoaderSpeed_.load() ? flashLoaderBaud_.load() : baud;
}

CSimLine::Result CSimLine::ReadByte(std::uint8_t* byte, std::chrono::milliseconds timeout) {
  for (;;) {
    Result result = ReadArrivedByte(byte, timeout);
    if (result != Result::Byte || faults_ == nullptr) return result;
    switch (faults_->TakeReceivedByteFault()) {
      case ByteFault::None: return result;
      // A lost byte has already used its line time, and the next wait gets the full timeout again,
      // so one call can last longer than the timeout.
      case ByteFault::Lose: continue;
      case ByteFault::Corrupt: *byte = static_cast<std::uint8_t>(*byte ^ 0xFF); return result;
    }
  }
}

CSimLine::Result CSimLine::ReadArrivedByte(std::uint8_t* byte, std::chrono::milliseconds timeout) {
  if (received_.empty()) {
    std::uint8_t chunk[256];
    std::size_t count = 0;
    switch (endpoint_.ReadSome(chunk, sizeof chunk, &count, timeout)) {
      case CPtyEndpoint::ReadResult::Byte: break;
      case CPtyEndpoint::ReadResult::Timeout: return Result::Timeout;
      case CPtyEndpoint::ReadResult::Stopped:
      case CPtyEndpoint::ReadResult::Failed: return Result::Stopped;
    }
    const auto now = SimClock::now();
    // The whole chunk shares one arrival time; the pacer spreads the bytes out as they are read.
    for (std::size_t i = 0; i < count; ++i) received_.push_back({chunk[i], now});
  }
  Arrival next = received_.front();
  received_.pop_front();
  const unsigned baud = Baud();
  if (baud != 0) {
    // The program's write reached the pseudo-terminal at once; a real line would still
    // be carrying this character, so the device sees it only when it is complete.
    std::this_thread::sleep_until(incoming_.Take(next.at, baud));
  }
  *byte = next.byte;
  return Result::Byte;
}

void CSimLine::DiscardInput() {
  received_.clear();
  std::uint8_t chunk[256];
  std::size_t count = 0;
  while (endpoint_.ReadSome(chunk, sizeof chunk, &count, std::chrono::milliseconds(0)) ==
         CPtyEndpoint::ReadResult::Byte) {
  }
  incoming_.Reset();
}

bool CSimLine::Write(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return true;
  const unsigned baud = Baud();
  if (baud == 0) return endpoint_.WriteAll(bytes.data(), bytes.size(), kWriteTimeout);
  return WritePaced(bytes.data(), bytes.size(), baud);
}

bool CSimLine::WriteByte(std::uint8_t byte) { return Write(std::vector<std::uint8_t>{byte}); }

bool CSimLine::WritePaced(const std::uint8_t* data, std::size_t length, unsigned baud) {
  std::vector<SimClock::time_point> complete(length);
  const auto now = SimClock::now();
  // Completion times all derive from one starting time, so a late wake-up in the loop below does
  // not add up over the block.
  for (std::size_t i = 0; i < length; ++i) complete[i] = outgoing_.Take(now, baud);
  std::size_t sent = 0;
  while (sent < length) {
    std::this_thread::sleep_until(complete[sent]);
    if (endpoint_.StopRequested()) return false;
    // Everything whose line time is over goes out in one write.
    const auto at = SimClock::now();
    // The sleep has passed complete[sent], so at least one byte is due and each round makes
    // progress.
    std::size_t due = sent;
    while (due < length && complete[due] <= at) ++due;
    if (!endpoint_.WriteAll(data + sent, due - sent, kWriteTimeout)) return false;
    sent = due;
  }
  return true;
}

}  // namespace tavix::sim
