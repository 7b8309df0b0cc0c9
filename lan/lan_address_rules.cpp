// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_address_rules.h"

#include <cstdint>

namespace tavix {
namespace {

constexpr int kMinPrefix = 1;
// A longer prefix leaves no address for a device beside the network and broadcast ones.
constexpr int kMaxPrefix = 30;

std::uint32_t Bits(const Ipv4Address& a) {
  return static_cast<std::uint32_t>(a[0]) << 24 | static_cast<std::uint32_t>(a[1]) << 16 |
         static_cast<std::uint32_t>(a[2]) << 8 | a[3];
}

Ipv4Address FromBits(std::uint32_t bits) {
  return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

// What an address may not be, wherever it is used.
LanAddressFault HostFault(const Ipv4Address& a) {
  if (a == kLimitedBroadcast) return LanAddressFault::kBroadcast;
  if (a[0] == 0) return LanAddressFault::kNotAHost;
  if (a[0] == 127) return LanAddressFault::kLoopback;
  if (a[0] >= 224 && a[0] <= 239) return LanAddressFault::kMulticast;
  if (a[0] >= 240) return LanAddressFault::kReserved;
  return LanAddressFault::kNone;
}

LanAddressFault MaskFault(const Ipv4Address& mask) {
  const int prefix = PrefixLength(mask);
  if (prefix < 0) return LanAddressFault::kMaskNotContiguous;
  if (prefix < kMinPrefix || prefix > kMaxPrefix) return LanAddressFault::kMaskUnusable;
  return LanAddressFault::kNone;
}

// Where an address lies in the subnet of ipAddress and mask.
LanAddressFault SubnetFault(const Ipv4Address& a, const Ipv4Address& ipAddress, const Ipv4Address& mask) {
  const std::uint32_t m = Bits(mask);
  if ((Bits(a) & m) != (Bits(ipAddress) & m)) return LanAddressFault::kOutsideSubnet;
  if ((Bits(a) & ~m) == 0) return LanAddressFault::kNetworkAddress;
  if ((Bits(a) & ~m) == ~m) return LanAddressFault::kSubnetBroadcast;
  return LanAddressFault::kNone;
}

LanAddressProblem Problem(LanAddressFault fault, LanField field, const Ipv4Address& value,
                          const Ipv4Address& ipAddress = {}, const Ipv4Address& mask = {}) {
  return LanAddressProblem{fault, field, value, ipAddress, mask};
}

}  // namespace

int PrefixLength(const Ipv4Address& mask) {
  const std::uint32_t bits = Bits(mask);
  const std::uint32_t hostBits = ~bits;
  // The host bits of a mask are the low ones: one more than them is a power of two.
  if ((hostBits & (hostBits + 1)) != 0) return -1;
  int prefix = 0;
  for (std::uint32_t b = bits; b & 0x80000000u; b <<= 1) ++prefix;
  return prefix;
}

std::string SubnetText(const Ipv4Address& address, const Ipv4Address& mask) {
  return ToText(FromBits(Bits(address) & Bits(mask))) + "/" + std::to_string(PrefixLength(mask));
}

LanAddressProblem CheckLanAddresses(const std::optional<Ipv4Address>& ipAddress,
                                    const std::optional<Ipv4Address>& subnetMask,
                                    const std::optional<Ipv4Address>& gateway) {
  if (ipAddress) {
    if (LanAddressFault fault = HostFault(*ipAddress); fault != LanAddressFault::kNone) {
      return Problem(fault, LanField::kIpAddress, *ipAddress);
    }
  }
  if (subnetMask) {
    if (LanAddressFault fault = MaskFault(*subnetMask); fault != LanAddressFault::kNone) {
      return Problem(fault, LanField::kSubnetMask, *subnetMask);
    }
  }
  const bool hasGateway = gateway && *gateway != kAnyAddress;
  if (hasGateway) {
    if (LanAddressFault fault = HostFault(*gateway); fault != LanAddressFault::kNone) {
      return Problem(fault, LanField::kGateway, *gateway);
    }
  }
  if (!ipAddress || !subnetMask) return {};
  if (LanAddressFault fault = SubnetFault(*ipAddress, *ipAddress, *subnetMask); fault != LanAddressFault::kNone) {
    return Problem(fault, LanField::kIpAddress, *ipAddress, *ipAddress, *subnetMask);
  }
  if (hasGateway) {
    if (LanAddressFault fault = SubnetFault(*gateway, *ipAddress, *subnetMask); fault != LanAddressFault::kNone) {
      return Problem(fault, LanField::kGateway, *gateway, *ipAddress, *subnetMask);
    }
  }
  return {};
}

}  // namespace tavix
