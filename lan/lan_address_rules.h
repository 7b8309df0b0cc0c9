// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network settings that leave a LAN adapter reachable. An adapter takes whatever a
// settings request holds: a subnet mask with gaps, a multicast gateway or an address
// no device can have puts it where no PC reaches it again but by a factory reset.
#include <optional>
#include <string>

#include "transport/ipv4.h"

namespace tavix {

enum class LanField { kIpAddress, kSubnetMask, kGateway };

enum class LanAddressFault {
  kNone,
  kNotAHost,           // 0.0.0.0/8: "this network", no device's address
  kLoopback,           // 127.0.0.0/8
  kMulticast,          // 224.0.0.0/4
  kReserved,           // 240.0.0.0/4 below the broadcast address
  kBroadcast,          // 255.255.255.255
  kMaskNotContiguous,  // the one bits of a mask do not all come first
  kMaskUnusable,       // a mask without 1 to 30 leading one bits leaves no network of devices
  kNetworkAddress,     // every host bit 0
  kSubnetBroadcast,    // every host bit 1
  kOutsideSubnet,      // a gateway outside the adapter's own subnet cannot be reached
};

struct LanAddressProblem {
  LanAddressFault fault = LanAddressFault::kNone;
  LanField field = LanField::kIpAddress;
  Ipv4Address value{};
  // For the faults judged against a subnet: the IP address and the mask that make it.
  Ipv4Address ipAddress{};
  Ipv4Address subnetMask{};
  explicit operator bool() const { return fault != LanAddressFault::kNone; }
};

// Judges the addresses that are given; a rule that needs one that is not given is not
// applied. A gateway 0.0.0.0 means none, as in the factory settings. The first problem
// counts: each address on its own (IP address, mask, gateway), then the IP address in
// its subnet, then the gateway in that subnet.
LanAddressProblem CheckLanAddresses(const std::optional<Ipv4Address>& ipAddress,
                                    const std::optional<Ipv4Address>& subnetMask,
                                    const std::optional<Ipv4Address>& gateway);

// The number of leading one bits of a mask; -1 when its one bits do not all come first.
int PrefixLength(const Ipv4Address& mask);

// The subnet of an address as "198.18.0.0/24".
std::string SubnetText(const Ipv4Address& address, const Ipv4Address& mask);

}  // namespace tavix
