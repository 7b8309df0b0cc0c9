// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cable's answers to the service commands 'C', 'G' and 'F'.
#include <cstdint>
#include <vector>

#include "sim/command_handler.h"

namespace tavix::sim {

CommandOutcome ErrorReportCommand(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                                  DeviceState& state);
CommandOutcome BusSettingsCommand(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                                  DeviceState& state);
CommandOutcome FunctionParametersCommand(const std::vector<std::uint8_t>& frame, const CableIdentity& identity,
                                         DeviceState& state);

}  // namespace tavix::sim
