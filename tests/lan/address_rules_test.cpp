// SPDX-License-Identifier: GPL-3.0-or-later
// The addresses a LAN adapter may be given: each address on its own, the IP address in
// its subnet, and the gateway in that subnet.
#include <gtest/gtest.h>

#include "lan/lan_address_rules.h"

namespace tavix {
namespace {

using Fault = LanAddressFault;
using Field = LanField;
const std::optional<Ipv4Address> kNotGiven;

TEST(LanAddressRules, EachRuleWithItsFieldInTheOrderTheyAreChecked) {
  struct Case {
    const char* what;
    // The rows fill these by position, in the argument order of CheckLanAddresses.
    std::optional<Ipv4Address> ip, mask, gateway;
    Fault fault;
    // Compared only when a fault is expected; in the kNone rows kIpAddress is a filler.
    Field field;
  } cases[] = {
      {"a usual set", Ipv4Address{192, 168, 1, 56}, Ipv4Address{255, 255, 255, 0}, Ipv4Address{192, 168, 1, 1},
       Fault::kNone, Field::kIpAddress},
      {"the factory settings: no gateway", Ipv4Address{192, 168, 1, 56}, Ipv4Address{255, 255, 255, 0},
       Ipv4Address{0, 0, 0, 0}, Fault::kNone, Field::kIpAddress},
      {"nothing given", kNotGiven, kNotGiven, kNotGiven, Fault::kNone, Field::kIpAddress},
      {"the largest usable prefix", Ipv4Address{10, 0, 0, 1}, Ipv4Address{255, 255, 255, 252}, kNotGiven,
       Fault::kNone, Field::kIpAddress},
      {"the smallest", Ipv4Address{10, 0, 0, 1}, Ipv4Address{128, 0, 0, 0}, kNotGiven, Fault::kNone, Field::kIpAddress},
      {"link-local is an address", Ipv4Address{169, 254, 3, 4}, kNotGiven, kNotGiven, Fault::kNone, Field::kIpAddress},
      {"0.0.0.0", Ipv4Address{0, 0, 0, 0}, kNotGiven, kNotGiven, Fault::kNotAHost, Field::kIpAddress},
      {"this network", Ipv4Address{0, 9, 9, 9}, kNotGiven, kNotGiven, Fault::kNotAHost, Field::kIpAddress},
      {"loopback", Ipv4Address{127, 1, 2, 3}, kNotGiven, kNotGiven, Fault::kLoopback, Field::kIpAddress},
      {"multicast, low end", Ipv4Address{224, 0, 0, 1}, kNotGiven, kNotGiven, Fault::kMulticast, Field::kIpAddress},
      {"multicast, high end", Ipv4Address{239, 255, 255, 255}, kNotGiven, kNotGiven, Fault::kMulticast,
       Field::kIpAddress},
      {"reserved", Ipv4Address{240, 0, 0, 1}, kNotGiven, kNotGiven, Fault::kReserved, Field::kIpAddress},
      {"reserved, below broadcast", Ipv4Address{255, 255, 255, 254}, kNotGiven, kNotGiven, Fault::kReserved,
       Field::kIpAddress},
      {"broadcast", Ipv4Address{255, 255, 255, 255}, kNotGiven, kNotGiven, Fault::kBroadcast, Field::kIpAddress},
      {"a mask with a gap", kNotGiven, Ipv4Address{255, 0, 255, 0}, kNotGiven, Fault::kMaskNotContiguous,
       Field::kSubnetMask},
      {"a mask of scattered bits", kNotGiven, Ipv4Address{1, 2, 3, 4}, kNotGiven, Fault::kMaskNotContiguous,
       Field::kSubnetMask},
      {"a mask with its low bit set", kNotGiven, Ipv4Address{255, 255, 255, 1}, kNotGiven, Fault::kMaskNotContiguous,
       Field::kSubnetMask},
      {"mask /0", kNotGiven, Ipv4Address{0, 0, 0, 0}, kNotGiven, Fault::kMaskUnusable, Field::kSubnetMask},
      {"mask /31", kNotGiven, Ipv4Address{255, 255, 255, 254}, kNotGiven, Fault::kMaskUnusable, Field::kSubnetMask},
      {"mask /32", kNotGiven, Ipv4Address{255, 255, 255, 255}, kNotGiven, Fault::kMaskUnusable, Field::kSubnetMask},
      {"multicast gateway", kNotGiven, kNotGiven, Ipv4Address{224, 0, 0, 1}, Fault::kMulticast, Field::kGateway},
      {"broadcast gateway", kNotGiven, kNotGiven, Ipv4Address{255, 255, 255, 255}, Fault::kBroadcast,
       Field::kGateway},
      {"loopback gateway", kNotGiven, kNotGiven, Ipv4Address{127, 0, 0, 1}, Fault::kLoopback, Field::kGateway},
      {"the network address", Ipv4Address{10, 1, 2, 0}, Ipv4Address{255, 255, 255, 0}, kNotGiven,
       Fault::kNetworkAddress, Field::kIpAddress},
      {"the subnet's broadcast address", Ipv4Address{10, 1, 2, 255}, Ipv4Address{255, 255, 255, 0}, kNotGiven,
       Fault::kSubnetBroadcast, Field::kIpAddress},
      {"... with a mask across an octet", Ipv4Address{10, 1, 3, 255}, Ipv4Address{255, 255, 254, 0}, kNotGiven,
       Fault::kSubnetBroadcast, Field::kIpAddress},
      {"not the network address across an octet", Ipv4Address{10, 1, 3, 0}, Ipv4Address{255, 255, 254, 0},
       kNotGiven, Fault::kNone, Field::kIpAddress},
      {"a gateway in another subnet", Ipv4Address{10, 1, 2, 3}, Ipv4Address{255, 255, 255, 0},
       Ipv4Address{10, 1, 3, 1}, Fault::kOutsideSubnet, Field::kGateway},
      {"a gateway at the network address", Ipv4Address{10, 1, 2, 3}, Ipv4Address{255, 255, 255, 0},
       Ipv4Address{10, 1, 2, 0}, Fault::kNetworkAddress, Field::kGateway},
      {"a gateway at the subnet's broadcast address", Ipv4Address{10, 1, 2, 3}, Ipv4Address{255, 255, 255, 0},
       Ipv4Address{10, 1, 2, 255}, Fault::kSubnetBroadcast, Field::kGateway},
      {"no mask: no subnet to judge in", Ipv4Address{10, 1, 2, 0}, kNotGiven, Ipv4Address{10, 9, 9, 9},
       Fault::kNone, Field::kIpAddress},
      {"the IP address first", Ipv4Address{0, 0, 0, 0}, Ipv4Address{255, 0, 255, 0}, Ipv4Address{224, 0, 0, 1},
       Fault::kNotAHost, Field::kIpAddress},
      {"the mask before the gateway", Ipv4Address{10, 0, 0, 1}, Ipv4Address{255, 0, 255, 0}, Ipv4Address{224, 0, 0, 1},
       Fault::kMaskNotContiguous, Field::kSubnetMask},
      {"the gateway alone before the subnet", Ipv4Address{10, 0, 0, 0}, Ipv4Address{255, 0, 0, 0},
       Ipv4Address{224, 0, 0, 1}, Fault::kMulticast, Field::kGateway},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LanAddressProblem problem = CheckLanAddresses(c.ip, c.mask, c.gateway);
    EXPECT_EQ(problem.fault, c.fault);
    // Without a fault there is no address to blame, and a row such as "nothing given" has no value
    // that could be dereferenced below.
    if (c.fault == Fault::kNone) continue;
    EXPECT_EQ(problem.field, c.field);
    // Picks the row's own input for the blamed field. A row that expects a fault must therefore
    // give that field's address, or the dereference below would read an empty optional.
    const std::optional<Ipv4Address>& value =
        c.field == Field::kIpAddress ? c.ip : c.field == Field::kSubnetMask ? c.mask : c.gateway;
    EXPECT_EQ(problem.value, *value);
  }
}

TEST(LanAddressRules, PrefixLengthAndSubnetText) {
  EXPECT_EQ(PrefixLength({255, 255, 255, 0}), 24);
  // 254 is 11111110 in binary, so the ones add up to 8 + 8 + 7 = 23.
  EXPECT_EQ(PrefixLength({255, 255, 254, 0}), 23);
  EXPECT_EQ(PrefixLength({0, 0, 0, 0}), 0);
  EXPECT_EQ(PrefixLength({255, 255, 255, 255}), 32);
  EXPECT_EQ(PrefixLength({255, 0, 255, 0}), -1);
  EXPECT_EQ(PrefixLength({0, 0, 0, 255}), -1);
  // The text shows the network, not the address passed in: 1 & 254 is 0 and 77 & 0 is 0, which
  // leaves 198.18.0.0.
  EXPECT_EQ(SubnetText({198, 18, 1, 77}, {255, 255, 254, 0}), "198.18.0.0/23");
  const LanAddressProblem outside =
      CheckLanAddresses(Ipv4Address{198, 18, 1, 5}, Ipv4Address{255, 255, 255, 0}, Ipv4Address{198, 18, 0, 254});
  // The problem carries the IP address and mask along with the blamed value, so a message can name
  // the subnet that the gateway missed.
  EXPECT_EQ(outside.ipAddress, (Ipv4Address{198, 18, 1, 5}));
  EXPECT_EQ(outside.subnetMask, (Ipv4Address{255, 255, 255, 0}));
}

}  // namespace
}  // namespace tavix
