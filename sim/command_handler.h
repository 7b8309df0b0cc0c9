// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the cable's firmware does with a command frame it has accepted, and what it
// answers. Cable commands are service 0x01 frames 0x01 'U' letter ...; other services
// (the TeleService parameter areas) join the same table.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/device_core.h"

namespace tavix::sim {

enum class DeviceAction { None, RestartIntoLoader };

struct CommandOutcome {
  bool hasReply = false;
  std::vector<std::uint8_t> reply;  // frame content, without doubled DLEs and DLE ETX
  DeviceAction action = DeviceAction::None;
  std::string summary;              // for the trace
  // A reply that is late (a modem's answer): offered after this pause and held until
  // the program takes it or this long has passed, instead of the usual wait.
  std::chrono::milliseconds lateBy{0};
  std::chrono::milliseconds heldFor{0};
};

// Handles one frame; called with the device state locked.
CommandOutcome HandleCommand(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                             DeviceState& state);

// The version reply frame: 01 'U', the extended mark when extended, 'V', then the
// running firmware's version (packed digits) as digit, point, digit, digit.
std::vector<std::uint8_t> VersionReply(const CableIdentity& identity, unsigned version);

}  // namespace tavix::sim
