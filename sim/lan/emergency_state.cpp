// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lan/emergency_state.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tavix::sim {
namespace {

// Plays the boot code of an adapter that waits to be brought back. OnDatagram takes the lock,
// checks the six-byte head and sorts what follows: the presence question, a single byte, or a
// command frame, which OnFrame checks by its sum and carries out. Block writes fill flash_ and
// mark written_, and a start of the received image counts only when TransferComplete finds the
// expected blocks marked. Once running_ is true, datagrams get no reply.
constexpr std::string_view kHead{"EgrEt!", 6};
constexpr std::string_view kPresence{"SETIP", 5};
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kNak = '!';
constexpr std::size_t kBlock = 128;
constexpr std::uint32_t kTypeCodeAddress = 0x31A2;
constexpr std::uint32_t kStartFirmware = 0x10000;
constexpr std::uint32_t kStartImage = 0x90000;
// What the adapter answers to the presence question (its content means nothing).
constexpr std::uint8_t kPresenceAnswer[6] = {'N', 'O', 'T', 'L', 'D', 'R'};

// The longest run summed here is 132 bytes, at most 33660, so the 16-bit result loses nothing.
std::uint16_t Sum(const std::uint8_t* bytes, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
  return static_cast<std::uint16_t>(sum);
}

// Decides the frame length before the sum can be checked. Of these commands OnFrame carries out
// only 128; the others are measured correctly and then refused.
bool CarriesData(std::uint8_t command) { return command == 8 || command == 16 || command == 32 || command == 128; }

// The blocks a complete transfer writes: everything but the boot loader and the
// configuration copies.
bool Expected(std::uint32_t offset) {
  // The image has 4096 blocks of 128 bytes. The three ranges left out hold 128 + 32 + 32 = 192 of
  // them, so a complete transfer marks 3904.
  if (offset < 0x4000) return false;
  if (offset >= 0x7000 && offset <= 0x7FFF) return false;
  if (offset >= 0xF000 && offset <= 0xFFFF) return false;
  return true;
}

// "FW5 V1.72" in the last 16 bytes of the image.
std::optional<unsigned> TagVersion(const std::vector<std::uint8_t>& flash) {
  const std::string tag(flash.end() - 16, flash.end());
  const std::size_t v = tag.find(" V");
  // Needs " V" and four more characters inside the tag; in "FW5 V1.72" v is 3 and the digits end
  // at index 8.
  if (tag.rfind("FW", 0) != 0 || v == std::string::npos || v + 6 > tag.size()) return std::nullopt;
  const char a = tag[v + 2], dot = tag[v + 3], b = tag[v + 4], c = tag[v + 5];
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (!digit(a) || dot != '.' || !digit(b) || !digit(c)) return std::nullopt;
  // One digit per nibble: 1.72 becomes 0x172.
  return static_cast<unsigned>(((a - '0') << 8) | ((b - '0') << 4) | (c - '0'));
}

}  // namespace

CEmergencyState::CEmergencyState(EmergencyCondition condition, std::uint8_t typeCode, EmergencyFaults faults)
    : condition_(condition), running_(condition == EmergencyCondition::kNone), typeCode_(typeCode),
      faults_(faults) {}

bool CEmergencyState::InEmergency() const {
  std::lock_guard lock(mutex_);
  return !running_;
}

std::optional<unsigned> CEmergencyState::StartedImageVersion() const {
  std::lock_guard lock(mutex_);
  return startedVersion_;
}

std::vector<std::uint8_t> CEmergencyState::Flash() const {
  std::lock_guard lock(mutex_);
  return flash_;
}

EmergencyStats CEmergencyState::Stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

// Takes no lock itself: the caller, OnFrame under OnDatagram, already holds mutex_.
bool CEmergencyState::TransferComplete() const {
  for (std::uint32_t offset = 0; offset < kFlashSize; offset += kBlock) {
    if (Expected(offset) && !written_[offset / kBlock]) return false;
  }
  return true;
}

std::vector<std::vector<std::uint8_t>> CEmergencyState::OnDatagram(const std::uint8_t* data, std::size_t length) {
  std::lock_guard lock(mutex_);
  if (running_ || length < kHead.size() || std::memcmp(data, kHead.data(), kHead.size()) != 0) return {};
  const std::uint8_t* body = data + kHead.size();
  const std::size_t n = length - kHead.size();
  if (n == kPresence.size() && std::memcmp(body, kPresence.data(), n) == 0) {
    ++stats_.presenceQuestions;
    return {std::vector<std::uint8_t>(std::begin(kPresenceAnswer), std::end(kPresenceAnswer))};
  }
  if (n == 1 && body[0] == 'b') {
    ++stats_.beginBlocks;
    return {};
  }
  if (n == 1) return {};  // the PC's acknowledgement or refusal of a reply frame
  // Repeated writes count towards the limit as well, and a limit of 0 silences the first frame
  // already.
  if (faults_.silentAfterBlocks && stats_.blocksTaken >= *faults_.silentAfterBlocks) return {};
  return OnFrame(body, n);
}

std::vector<std::vector<std::uint8_t>> CEmergencyState::OnFrame(const std::uint8_t* frame, std::size_t length) {
  const std::uint8_t command = frame[0];
  // A frame is command, three address bytes, perhaps 128 data bytes, and the sum with its high
  // byte first: 134 or 6 bytes. The length is compared first, so the sum is read only from a frame
  // of the right size. A start at 0x90000 is 04 09 00 00 with the sum 00 0D.
  const std::size_t expected = CarriesData(command) ? 4 + kBlock + 2 : 6;
  if (length != expected || Sum(frame, expected - 2) != ((frame[expected - 2] << 8) | frame[expected - 1])) {
    ++stats_.sumErrors;
    return {{kNak}};
  }
  // The frame is dropped before its command runs, so a lost write marks no block and must be sent
  // again.
  if (faults_.loseReplies > 0) {
    --faults_.loseReplies;
    ++stats_.repliesLost;
    return {};
  }
  const std::uint32_t address = (std::uint32_t{frame[1]} << 16) | (std::uint32_t{frame[2]} << 8) | frame[3];
  switch (command) {
    case 64: {
      ++stats_.memoryReads;
      std::vector<std::uint8_t> reply{64, frame[1], frame[2], frame[3]};
      // Reads do not look at flash_: all but the type code is 0xFF. A read at 0x3180 has the type
      // code at data index 0x22.
      for (std::uint32_t a = address; a < address + kBlock; ++a) {
        reply.push_back(a == kTypeCodeAddress ? typeCode_ : std::uint8_t{0xFF});
      }
      const std::uint16_t sum = Sum(reply.data(), reply.size());
      reply.push_back(static_cast<std::uint8_t>(sum >> 8));
      reply.push_back(static_cast<std::uint8_t>(sum));
      return {{kAck}, reply};
    }
    case 128: {
      // The last block that fits starts at 0x7FF80.
      if (address + kBlock > kFlashSize) return {{kNak}};
      if (faults_.refuseBlockAt == address && faults_.refusals > 0) {
        --faults_.refusals;
        ++stats_.blocksRefused;
        return {{kNak}};
      }
      std::copy_n(frame + 4, kBlock, flash_.begin() + address);
      written_[address / kBlock] = true;
      ++stats_.blocksTaken;
      stats_.writeOrder.push_back(address);
      return {{kAck}};
    }
    case 4: {
      ++stats_.starts;
      // The acknowledgement is the same whether or not the start took effect. An image without a
      // readable tag still runs, but leaves startedVersion_ empty.
      if (address == kStartFirmware && condition_ == EmergencyCondition::kStuck) running_ = true;
      if (address == kStartImage && TransferComplete()) {
        running_ = true;
        startedVersion_ = TagVersion(flash_);
      }
      return {{kAck}};
    }
    default: return {{kNak}};
  }
}

}  // namespace tavix::sim
