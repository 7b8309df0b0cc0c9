// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/config_checksum.h"

namespace tavix {

namespace {
constexpr std::uint16_t kChecksumStart = 0x8505;
}

std::uint16_t ConfigChecksum(std::span<const std::uint8_t> bytes) {
  std::uint16_t sum = kChecksumStart;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + b);
  return sum;
}

}  // namespace tavix
