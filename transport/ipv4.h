// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// IPv4 and hardware addresses as the sockets, the interface list and the port
// descriptor hold them: plain bytes, first octet first.
#include <array>
#include <cstdint>
#include <string>

#include <netinet/in.h>

namespace tavix {

using Ipv4Address = std::array<std::uint8_t, 4>;
using MacAddress = std::array<std::uint8_t, 6>;

// "No address": what the interface list answers for an interface it does not know.
// Sent to, it is the limited broadcast address.
inline constexpr Ipv4Address kNoAddress{255, 255, 255, 255};
inline constexpr Ipv4Address kLimitedBroadcast = kNoAddress;
inline constexpr Ipv4Address kAnyAddress{0, 0, 0, 0};

in_addr ToInAddr(const Ipv4Address& address);
Ipv4Address FromInAddr(const in_addr& address);

sockaddr_in MakeSocketAddress(const Ipv4Address& address, std::uint16_t port);

// address OR (NOT mask): the broadcast address of the subnet.
Ipv4Address SubnetBroadcast(const Ipv4Address& address, const Ipv4Address& mask);

// "a.b.c.d", for diagnostics and tests.
std::string ToText(const Ipv4Address& address);
// "02:00:00:01:02:03": lower-case hex pairs with colons.
std::string ToText(const MacAddress& address);

}  // namespace tavix
