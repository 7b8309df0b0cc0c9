// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys the adapters' firmware scrambles its dial-in passwords with. They are a
// setting so that a firmware with other keys can be served without a new program:
//   [Settings]
//   PASSWORDKEY0=0x3B        the pair of the current scheme (TeleService V5.0 on)
//   PASSWORDKEY1=0xC5
//   PASSWORDKEYLEGACY=0x6D   the one key of the older firmware
// A value is a byte, decimal or hexadecimal with 0x. A key that is absent or not such
// a byte keeps its default, the value the simulator and the released firmware use.
// The program reads them and never writes them.
#include <cstdint>

#include "core/settings_file.h"

namespace tavix {

namespace settings_keys {
inline constexpr char kPasswordKey0[] = "PASSWORDKEY0";  // in section "Settings"
inline constexpr char kPasswordKey1[] = "PASSWORDKEY1";
inline constexpr char kPasswordKeyLegacy[] = "PASSWORDKEYLEGACY";
}  // namespace settings_keys

struct SPasswordKeys {
  std::uint8_t k0;
  std::uint8_t k1;
  std::uint8_t legacy;

  bool operator==(const SPasswordKeys&) const = default;
};

SPasswordKeys DefaultPasswordKeys();
SPasswordKeys ReadPasswordKeys(const CSettingsFile& file);

}  // namespace tavix
