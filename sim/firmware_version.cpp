// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/firmware_version.h"

#include "sim/config_copy.h"
#include "sim/loader_map.h"

namespace tavix::sim {
namespace {

bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

unsigned Packed(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  // Puts one digit in each nibble: the characters 1, 0 and 5 give 0x105.
  return static_cast<unsigned>((a - '0') << 8 | (b - '0') << 4 | (c - '0'));
}

// "FW", the kind digit, " V", digit, point, digit, digit.
std::optional<unsigned> VersionOfTag(const CMemoryModel& memory, std::uint32_t offset) {
  std::uint8_t tag[9];
  for (std::uint32_t i = 0; i < sizeof tag; ++i) tag[i] = memory.ReadByte(offset + i);
  if (tag[0] != 'F' || tag[1] != 'W' || !IsDigit(tag[2]) || tag[3] != ' ' || tag[4] != 'V') return std::nullopt;
  if (!IsDigit(tag[5]) || tag[6] != '.' || !IsDigit(tag[7]) || !IsDigit(tag[8])) return std::nullopt;
  return Packed(tag[5], tag[7], tag[8]);
}

// Four characters '0' + nibble of the packed version, most significant first.
std::optional<unsigned> VersionOfConfig(const CMemoryModel& memory) {
  const ConfigCopy copy = memory.GetConfigCopy(1);
  const std::uint8_t* digits = copy.data() + config_offset::kVersionDigits;
  // The leading digit must be 0 because only three digits are packed; 0105 gives 0x105.
  if (digits[0] != '0' || !IsDigit(digits[1]) || !IsDigit(digits[2]) || !IsDigit(digits[3])) return std::nullopt;
  return Packed(digits[1], digits[2], digits[3]);
}

}  // namespace

std::optional<unsigned> VersionInFlash(const CMemoryModel& memory, int kind) {
  const std::uint32_t flashSize = loader_map::FlashSize(kind);
  if (flashSize != 0) {
    const auto tagAt = static_cast<std::uint32_t>(flashSize - loader_map::kVersionTagSize);
    if (auto version = VersionOfTag(memory, tagAt)) return version;
  }
  // Skips the second tag when the kind's flash ends at or before that offset, which includes a
  // size of zero.
  if (flashSize > loader_map::kDescriptorTagOffset) {
    if (auto version = VersionOfTag(memory, loader_map::kDescriptorTagOffset)) return version;
  }
  if (loader_map::IsConfigOffset(kind, memory_map::kConfigCopy1)) return VersionOfConfig(memory);
  return std::nullopt;
}

}  // namespace tavix::sim
