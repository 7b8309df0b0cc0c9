// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the USB cable's input pipe delivers, turned into a byte stream: each packet
// starts with two status bytes that carry no data, and a few packet shapes are the
// cable's own signals. The reader thread adds packets; the channel's user takes bytes.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace tavix {

namespace usb_packet {
inline constexpr std::size_t kMaxPacket = 64;    // one input packet, status bytes included
inline constexpr std::size_t kStatusBytes = 2;   // at the start of every input packet
inline constexpr std::size_t kRingSize = 1024;   // holds at most 1023 unread bytes
inline constexpr std::chrono::milliseconds kOverflowPause{200};
}  // namespace usb_packet

class CUsbInputRing {
 public:
  enum class Verdict { kGoOn, kStopReader };

  // Takes one packet as the pipe delivered it. kStopReader when the packet is the
  // cable's "stop" signal ('!' 'a' alone): nothing more is delivered until reopened.
  Verdict AddPacket(const std::uint8_t* packet, std::size_t length);
  // One byte, waiting at most `timeout` for one to arrive. False when none came.
  bool TakeByte(std::uint8_t* byte, std::chrono::milliseconds timeout);
  // One byte, waiting until the deadline; once the input ended, only what is left.
  bool TakeByteUntil(std::uint8_t* byte, std::chrono::steady_clock::time_point deadline);
  // Nothing more will be added (the cable left the bus): a wait for a byte ends at
  // once, until BeginInput.
  void EndInput();
  void BeginInput();
  bool InputEnded() const;
  // Throws away every byte not yet taken.
  void Clear();
  // Wakes a TakeByte that waits, so that it looks again.
  void Wake();
  std::size_t Count() const;

 private:
  void Append(std::uint8_t byte, std::unique_lock<std::mutex>& lock);
  std::size_t CountLocked() const { return (write_ + usb_packet::kRingSize - read_) % usb_packet::kRingSize; }

  mutable std::mutex mutex_;
  std::condition_variable dataArrived_;
  std::condition_variable spaceFreed_;
  std::uint8_t ring_[usb_packet::kRingSize] = {};
  std::size_t read_ = 0;
  std::size_t write_ = 0;
  bool overrun_ = false;  // the pause is over and nobody took a byte since
  bool ended_ = false;
};

}  // namespace tavix
