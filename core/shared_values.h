// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values that the program, the device firmware (and so the simulator) and the
// firmware files must agree on. They are defined here and nowhere else.
#include <cstdint>

namespace tavix::shared {

// Combined by exclusive-or with the boot identity, the RAM loader image and every
// configuration byte that goes through the loader.
inline constexpr std::uint8_t kScramblingKey = 0xA7;

// A firmware file's trailer holds its check value either plain or XORed with this mask.
inline constexpr std::uint32_t kFirmwareTrailerMask = 0x5AC3E817;

// Keys of the adapters' password scrambling: the pair of the current scheme and the
// single key of the older firmware. The program takes them from its settings
// (core/password_keys.h) with these values as defaults; the simulator plays a
// firmware that uses these.
inline constexpr std::uint8_t kPasswordKey0 = 0x3B;
inline constexpr std::uint8_t kPasswordKey1 = 0xC5;
inline constexpr std::uint8_t kPasswordKeyLegacy = 0x6D;

}  // namespace tavix::shared
