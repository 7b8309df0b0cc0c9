// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fwgen/pattern.h"

namespace tavix::fwgen {

void FillPattern(std::string_view label, std::span<std::uint8_t> out) {
  // FNV-1a of the label seeds a xorshift generator.
  std::uint64_t state = 0xCBF29CE484222325ULL;
  for (char c : label) {
    state ^= static_cast<unsigned char>(c);
    state *= 0x100000001B3ULL;
  }
  if (state == 0) state = 1;
  for (std::uint8_t& b : out) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    b = static_cast<std::uint8_t>(state >> 24);
  }
}

}  // namespace tavix::fwgen
