// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What distinguishes the cable kinds the simulator plays: hardware type byte, whether
// the version reply is extended, the loader's greeting and the built-in modem.
#include <cstdint>
#include <optional>
#include <string>

#include "sim/modem_model.h"

namespace tavix::sim {

struct CableProfile {
  int kind = 0;
  const char* name = "";
  std::uint8_t hardwareType = 0xFF;
  bool extendedVersion = true;
  // What the boot loader sends after a restart.
  const char* greeting = "";
  ModemType modem = ModemType::None;
};

// The profile of a kind (1 to 8; 5 and 6 only as a LAN adapter's command processor).
std::optional<CableProfile> ProfileOfKind(int kind);

}  // namespace tavix::sim
