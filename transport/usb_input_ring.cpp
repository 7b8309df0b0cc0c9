// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/usb_input_ring.h"

namespace tavix {
namespace {

constexpr std::uint8_t kBang = '!';
constexpr std::uint8_t kLetterA = 'a';
constexpr std::uint8_t kPassedThrough = 0xE5;
// A full packet's payload: 64 bytes less the two status bytes.
constexpr std::size_t kFullPayload = usb_packet::kMaxPacket - usb_packet::kStatusBytes;

}  // namespace

CUsbInputRing::Verdict CUsbInputRing::AddPacket(const std::uint8_t* packet, std::size_t length) {
  // Fewer than three bytes carry no data; more than a packet is no packet of the cable.
  if (packet == nullptr || length <= usb_packet::kStatusBytes || length > usb_packet::kMaxPacket) {
    return Verdict::kGoOn;
  }
  const std::uint8_t* payload = packet + usb_packet::kStatusBytes;
  std::size_t n = length - usb_packet::kStatusBytes;
  if (n == 3 && payload[0] == kBang && payload[1] == kLetterA && payload[2] == kPassedThrough) {
    payload += 2;
    n = 1;
  } else if (n == 2 && payload[0] == kBang && payload[1] == kLetterA) {
    return Verdict::kStopReader;
  } else if (n == kFullPayload && payload[n - 2] == kBang && payload[n - 1] == kLetterA) {
    n -= 2;
  }
  std::unique_lock lock(mutex_);
  for (std::size_t i = 0; i < n; ++i) Append(payload[i], lock);
  lock.unlock();
  dataArrived_.notify_all();
  return Verdict::kGoOn;
}

void CUsbInputRing::Append(std::uint8_t byte, std::unique_lock<std::mutex>& lock) {
  auto full = [&] { return (write_ + 1) % usb_packet::kRingSize == read_; };
  if (full()) {
    // The reader of the ring gets one moment to catch up; after that the oldest
    // unread bytes give way until it takes a byte again. (Letting the write index run
    // onto the read index would make a full ring look empty.)
    if (!overrun_) {
      dataArrived_.notify_all();
      spaceFreed_.wait_for(lock, usb_packet::kOverflowPause, [&] { return !full(); });
    }
    if (full()) {
      read_ = (read_ + 1) % usb_packet::kRingSize;
      overrun_ = true;
    }
  }
  ring_[write_] = byte;
  write_ = (write_ + 1) % usb_packet::kRingSize;
}

bool CUsbInputRing::TakeByte(std::uint8_t* byte, std::chrono::milliseconds timeout) {
  return TakeByteUntil(byte, std::chrono::steady_clock::now() + timeout);
}

bool CUsbInputRing::TakeByteUntil(std::uint8_t* byte, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (read_ == write_) {
    dataArrived_.wait_until(lock, deadline, [&] { return read_ != write_ || ended_; });
    if (read_ == write_) return false;
  }
  *byte = ring_[read_];
  read_ = (read_ + 1) % usb_packet::kRingSize;
  overrun_ = false;
  lock.unlock();
  spaceFreed_.notify_all();
  return true;
}

void CUsbInputRing::Clear() {
  {
    std::lock_guard lock(mutex_);
    read_ = write_ = 0;
    overrun_ = false;
  }
  spaceFreed_.notify_all();
}

void CUsbInputRing::Wake() { dataArrived_.notify_all(); }

void CUsbInputRing::BeginInput() {
  std::lock_guard lock(mutex_);
  ended_ = false;
}

void CUsbInputRing::EndInput() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  dataArrived_.notify_all();
}

bool CUsbInputRing::InputEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::size_t CUsbInputRing::Count() const {
  std::lock_guard lock(mutex_);
  return CountLocked();
}

}  // namespace tavix
