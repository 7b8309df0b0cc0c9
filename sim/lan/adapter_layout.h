// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The LAN adapter's side of the wire, as its firmware sees it: the ports it serves and
// the layouts of what it answers and takes. Written from the adapter's point of view;
// the program keeps its own description.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix::sim::lan_wire {

using Address = std::array<std::uint8_t, 4>;
using HardwareAddress = std::array<std::uint8_t, 6>;

inline constexpr std::uint16_t kServicePort = 40501;   // questions, settings, factory reset
inline constexpr std::uint16_t kCommandPort = 64738;   // TCP, cable protocol in records
inline constexpr std::uint16_t kDatagramPort = 292;    // datagram mode, on both sides

inline constexpr std::string_view kQuestion{"QV_LAN??", 8};
inline constexpr std::string_view kAnswerHead{"QV_LAN==", 8};
inline constexpr std::string_view kSettingsHead{"QV_LAN$\n", 8};
inline constexpr std::string_view kResetHead{"QV_LANrS", 8};
inline constexpr std::string_view kDatagramHead{"EgrEt!", 6};
inline constexpr std::string_view kSetIpCommand{"setip", 5};
// Sent by the program to a kind-6 adapter before its update.
inline constexpr std::string_view kUpdatePreparation{"QV_LAN!C", 8};
inline constexpr std::uint16_t kEmergencyPort = 291;

// The answer the adapter sends; 122 bytes carry everything, firmware may send more.
namespace answer_at {
inline constexpr std::size_t kHead = 0;
inline constexpr std::size_t kAddress = 8;
inline constexpr std::size_t kHardwareAddress = 12;
inline constexpr std::size_t kVersionDigits = 18;  // three ASCII digits
inline constexpr std::size_t kName = 22;
inline constexpr std::size_t kNameLength = 16;
inline constexpr std::size_t kMask = 98;
inline constexpr std::size_t kGateway = 102;
inline constexpr std::size_t kDhcp = 118;
inline constexpr std::size_t kHardwareType = 120;
inline constexpr std::size_t kLength = 122;
}  // namespace answer_at

// The settings and factory-reset requests the adapter takes.
namespace request_at {
inline constexpr std::size_t kHead = 0;
inline constexpr std::size_t kAddress = 8;
inline constexpr std::size_t kCheck = 12;  // high byte first
inline constexpr std::size_t kHardwareAddress = 14;
inline constexpr std::size_t kName = 20;
inline constexpr std::size_t kNameLength = 16;
inline constexpr std::size_t kMask = 36;
inline constexpr std::size_t kGateway = 40;
inline constexpr std::size_t kDhcp = 44;
inline constexpr std::size_t kLength = 45;
}  // namespace request_at

inline constexpr std::uint8_t kDhcpRunning = 0xAA;
inline constexpr std::uint8_t kDhcpStopped = 0xFF;

// Data of one stream record: the adapter's receive buffer.
inline constexpr std::size_t kLargestRecord = 1024;
// Largest datagram the adapter takes or answers.
inline constexpr std::size_t kLargestDatagram = 2048;

}  // namespace tavix::sim::lan_wire
