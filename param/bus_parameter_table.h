// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network area's bus parameters by profile and transmission rate: one complete
// payload per pair (profile MPI, DP, Standard or Universal; rate index 0 to 11), and
// the payload the network page saves when no pair applies.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavix {

namespace net_area {
inline constexpr std::size_t kPayloadSize = 32;
// Payload offsets; 16-bit values low byte first.
inline constexpr std::size_t kTtr = 0;  // in units of 256 bit times; 0xFFFF: not given
inline constexpr std::size_t kTslot = 2;
inline constexpr std::size_t kTqui = 10;
inline constexpr std::size_t kGap = 11;
inline constexpr std::size_t kRate = 12;  // 0 to 11; 0xAA automatic
inline constexpr std::size_t kAddress = 13;
inline constexpr std::size_t kHighestAddress = 14;
inline constexpr std::size_t kRetryLimit = 15;
inline constexpr std::size_t kFlags = 19;  // bit 0 clear: the PG/PC is the only master
inline constexpr std::size_t kProfileCode = 20;
inline constexpr std::size_t kTset = 24;
inline constexpr std::size_t kMinTsdr = 26;
inline constexpr std::size_t kMaxTsdr = 28;
inline constexpr std::uint8_t kAutomaticRate = 0xAA;
inline constexpr std::uint16_t kNoTtr = 0xFFFF;
inline constexpr int kRateCount = 13;   // the rate list: 0 to 11 and "Automatik"
inline constexpr int kAutomatic = 12;
inline constexpr int kTableProfiles = 4;  // MPI, DP, Standard, Universal
inline constexpr int kTableRates = 12;
}  // namespace net_area

using NetPayload = std::array<std::uint8_t, net_area::kPayloadSize>;

// The entry for a profile 0 to 3 and a rate index 0 to 11.
NetPayload BusParameterEntry(int profile, int rate);
// The payload saved when profile and rate name no entry.
NetPayload NetSaveTemplate();

}  // namespace tavix
