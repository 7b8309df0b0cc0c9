// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TeleService parameter areas as the adapter firmware keeps them: a query (service
// 0x03, even code) is answered with the area's payload, a save (odd code) stores it.
// Where an area has a home in the configuration copies it is kept there, in both
// copies, so that a save shows in the next query and in a block read of either copy;
// the bytes without such a home stay in the device's side store.
#include <cstdint>
#include <vector>

#include "sim/command_handler.h"

namespace tavix::sim {

inline constexpr std::uint8_t kServiceParameterArea = 0x03;

namespace area_code {
inline constexpr std::uint8_t kModem = 0x02;
inline constexpr std::uint8_t kSerial = 0x04;
inline constexpr std::uint8_t kNetwork = 0x06;
inline constexpr std::uint8_t kAccess = 0x08;
inline constexpr std::uint8_t kInternetMail = 0x7C;
inline constexpr std::uint8_t kGsm = 0x7E;
}  // namespace area_code

bool IsParameterAreaFrame(const std::vector<std::uint8_t>& frame);
// Handles a service 0x03 frame with the device state locked.
// A save frame of a parameter area (a query code plus one).
bool IsParameterAreaSave(const std::vector<std::uint8_t>& frame);
// The answer of a save the adapter takes as stored but does not keep.
CommandOutcome ForgottenAreaSave(const std::vector<std::uint8_t>& frame);
CommandOutcome ParameterAreaCommand(const std::vector<std::uint8_t>& frame, DeviceState& state);

// The area's payload as the device holds it now (query code); empty for a code no
// area has.
std::vector<std::uint8_t> AreaPayload(std::uint8_t queryCode, const DeviceState& state);
// Stores a payload as a save would; false for a code no area has or a payload of the
// wrong size.
bool StoreAreaPayload(std::uint8_t queryCode, const std::vector<std::uint8_t>& payload, DeviceState& state);

}  // namespace tavix::sim
