// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What goes over the wire to and from a LAN adapter: ports, waits and the byte
// layouts of the discovery answer, the settings request and the channel's records.
// Every offset the LAN code uses is named here.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix::lan {

// UDP port of the adapter's discovery, settings and factory-reset service.
inline constexpr std::uint16_t kDiscoveryPort = 40501;
// The adapter's TCP port for cable commands.
inline constexpr std::uint16_t kStreamPort = 64738;
// UDP port of the datagram mode, on the adapter and on the PC.
inline constexpr std::uint16_t kDatagramPort = 292;

// Discovery and settings exchanges: the silence that ends a round of answers.
inline constexpr int kAnswerWaitMs = 1000;
// The most bytes of one discovery answer that are read; the rest of a longer datagram
// is dropped.
inline constexpr std::size_t kLargestAnswerRead = 1024;
// The settings exchange reads its answers with this smaller buffer.
inline constexpr std::size_t kSettingsAnswerRead = 256;

// The question every adapter answers: 8 characters, no terminator.
inline constexpr std::string_view kQuestion{"QV_LAN??", 8};

// The answer; the program keeps its first kSize bytes (core/tavix_app.h LanAnswer).
namespace answer {
inline constexpr std::size_t kMarker = 0;  // "QV_LAN=="
inline constexpr std::size_t kMarkerSize = 8;
inline constexpr std::size_t kIp = 8;          // 4 bytes, first octet first
inline constexpr std::size_t kMac = 12;        // 6 bytes
inline constexpr std::size_t kVersion = 18;    // 3 bytes, low four bits of each a digit
inline constexpr std::size_t kVersionSize = 3;
inline constexpr std::size_t kName = 22;       // 16 bytes
inline constexpr std::size_t kNameSize = 16;
inline constexpr std::size_t kMask = 98;       // 4 bytes
inline constexpr std::size_t kGateway = 102;   // 4 bytes
inline constexpr std::size_t kDhcp = 118;      // 0xAA: the adapter's DHCP client runs
inline constexpr std::size_t kHardwareType = 120;
inline constexpr std::size_t kSize = 122;
}  // namespace answer
inline constexpr std::string_view kAnswerMarker{"QV_LAN==", 8};

// Bytes that end a name in a discovery answer.
inline constexpr std::uint8_t kNameEndZero = 0x00;
inline constexpr std::uint8_t kNameEndErased = 0xFF;
inline constexpr std::uint8_t kNameEndFill = 0xCC;

inline constexpr std::uint8_t kDhcpOn = 0xAA;
inline constexpr std::uint8_t kDhcpOff = 0xFF;

// The settings request and the factory-reset request share one layout of 45 bytes.
namespace request {
inline constexpr std::size_t kMarker = 0;  // 8 bytes
inline constexpr std::size_t kMarkerSize = 8;
inline constexpr std::size_t kIp = 8;
inline constexpr std::size_t kCheckWord = 12;  // 2 bytes, high byte first
inline constexpr std::size_t kMac = 14;        // the adapter that is to change
inline constexpr std::size_t kName = 20;       // 16 bytes, zero-filled, no terminator needed
inline constexpr std::size_t kNameSize = 16;
inline constexpr std::size_t kMask = 36;
inline constexpr std::size_t kGateway = 40;
inline constexpr std::size_t kDhcp = 44;
inline constexpr std::size_t kSize = 45;
}  // namespace request
inline constexpr std::string_view kSettingsMarker{"QV_LAN$\n", 8};
inline constexpr std::string_view kFactoryResetMarker{"QV_LANrS", 8};

// The factory network settings the reset request carries.
inline constexpr std::uint8_t kFactoryIp[4] = {192, 168, 1, 56};
inline constexpr std::uint8_t kFactoryMask[4] = {255, 255, 255, 0};
inline constexpr std::uint8_t kFactoryGateway[4] = {0, 0, 0, 0};

// The command channel.
inline constexpr int kConnectTimeoutMs = 5000;
inline constexpr int kStreamTimeoutMs = 2000;  // receive and send, set at connection
inline constexpr std::size_t kLargestWrite = 1024;
// A stream record: the data length, little-endian, then the data.
namespace stream_record {
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kData = 2;
}  // namespace stream_record
// A datagram: the prefix, then the data.
inline constexpr std::string_view kDatagramPrefix{"EgrEt!", 6};
// Data that starts with these characters goes to the subnet's broadcast address.
inline constexpr std::string_view kBroadcastSelector{"setip", 5};

}  // namespace tavix::lan
