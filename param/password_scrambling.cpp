// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/password_scrambling.h"

#include <algorithm>

namespace tavix {
namespace {

struct KeyPair {
  std::uint8_t k0;
  std::uint8_t k1;
};

KeyPair Select(bool tsSoftware, const SPasswordKeys& keys) {
  if (tsSoftware) return {keys.k0, keys.k1};
  return {keys.legacy, keys.legacy};
}

bool AllZero(const ScrambledPassword& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

ScrambledPassword ScramblePassword(std::string_view text, bool tsSoftware, const SPasswordKeys& keys) {
  ScrambledPassword out{};
  // Without this return an empty text would leave key bytes at positions 0, 1, 4 and 5.
  if (text.empty()) return out;
  ScrambledPassword b{};
  // Characters after the eighth are dropped; a shorter text keeps zero bytes behind it, which mark
  // its end on the way back.
  std::copy_n(text.begin(), std::min(text.size(), b.size()), b.begin());
  const KeyPair k = Select(tsSoftware, keys);
  // Even bytes fold in the even bytes before them, odd bytes the odd ones.
  out[0] = static_cast<std::uint8_t>(b[0] ^ k.k0);
  out[1] = static_cast<std::uint8_t>(b[1] ^ k.k1);
  out[2] = static_cast<std::uint8_t>(b[0] ^ b[2]);
  out[3] = static_cast<std::uint8_t>(b[1] ^ b[3]);
  out[4] = static_cast<std::uint8_t>(b[0] ^ b[2] ^ b[4] ^ k.k0);
  out[5] = static_cast<std::uint8_t>(b[1] ^ b[3] ^ b[5] ^ k.k1);
  out[6] = static_cast<std::uint8_t>(b[0] ^ b[2] ^ b[4] ^ b[6]);
  out[7] = static_cast<std::uint8_t>(b[1] ^ b[3] ^ b[5] ^ b[7]);
  return out;
}

std::string UnscramblePassword(const ScrambledPassword& o, bool tsSoftware, const SPasswordKeys& keys) {
  // Eight zero bytes stand for the empty text; the steps below would turn them into the two key
  // bytes repeated.
  if (AllZero(o)) return {};
  const KeyPair k = Select(tsSoftware, keys);
  ScrambledPassword b{};
  b[0] = static_cast<std::uint8_t>(o[0] ^ k.k0);
  b[1] = static_cast<std::uint8_t>(o[1] ^ k.k1);
  // Needs b[0] decoded first: 0x41 and 0x43 were stored as o[2] = 0x02, and 0x02 ^ 0x41 gives 0x43
  // again.
  b[2] = static_cast<std::uint8_t>(o[2] ^ b[0]);
  b[3] = static_cast<std::uint8_t>(o[3] ^ b[1]);
  // o[2] is already b[0] ^ b[2], so it cancels both from o[4] at once and the key byte removes the
  // rest.
  b[4] = static_cast<std::uint8_t>(o[2] ^ o[4] ^ k.k0);
  b[5] = static_cast<std::uint8_t>(o[3] ^ o[5] ^ k.k1);
  b[6] = static_cast<std::uint8_t>(o[6] ^ o[2] ^ b[4]);
  b[7] = static_cast<std::uint8_t>(o[7] ^ o[3] ^ b[5]);
  const auto end = std::find(b.begin(), b.end(), std::uint8_t{0});
  return std::string(b.begin(), end);
}

}  // namespace tavix
