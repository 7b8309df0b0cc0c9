// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 16-bit checksum that guards the two checked ranges of a configuration copy.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavix {

// Starts at 0x8505 and adds every byte of the range, wrapping at 65536. The result is
// stored low byte first inside the copy.
std::uint16_t ConfigChecksum(std::span<const std::uint8_t> bytes);

inline std::uint16_t ConfigChecksum(const std::uint8_t* bytes, std::size_t count) {
  return ConfigChecksum(std::span<const std::uint8_t>(bytes, count));
}

}  // namespace tavix
