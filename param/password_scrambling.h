// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the adapters keep a dial-in password: 8 bytes, each pair of output bytes
// folding in the bytes before it and the keys. The firmware uses the pair k0, k1 of
// the current scheme; an older firmware (TeleService software before V5.0) uses its
// one legacy key in both places.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/password_keys.h"

namespace tavix {

inline constexpr std::size_t kScrambledPasswordSize = 8;
using ScrambledPassword = std::array<std::uint8_t, kScrambledPasswordSize>;

// The first 8 characters of text; an empty text gives eight zero bytes.
ScrambledPassword ScramblePassword(std::string_view text, bool tsSoftware, const SPasswordKeys& keys);
// The text up to its first zero byte; eight zero bytes give the empty text.
std::string UnscramblePassword(const ScrambledPassword& bytes, bool tsSoftware, const SPasswordKeys& keys);

}  // namespace tavix
