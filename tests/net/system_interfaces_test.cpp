// SPDX-License-Identifier: GPL-3.0-or-later
// The interface list reading the machine's real interfaces (getifaddrs) inside
// namespaces whose interfaces the test knows.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/netns.h"
#include "transport/net_interfaces.h"

namespace tavix {
namespace {

// Checks the interface list against real kernel interfaces, inside network namespaces where the
// expected answers are known. The two helpers turn a prefix length and a hardware address into the
// forms the lab's values are compared in. Each test enters a namespace and builds its list there,
// since the kernel reports the interfaces of the calling thread's namespace.
Ipv4Address MaskOfPrefix(int prefixLength) {
  // Shifting a 32-bit value by 32 is undefined, so prefix 0 is handled apart. For 24 the shift is
  // 8, giving 0xFFFFFF00, or 255.255.255.0.
  std::uint32_t bits = prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - prefixLength);
  return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

std::string MacText(const MacAddress& mac) {
  // Six pairs of digits and five colons make 17 characters, plus the terminating zero.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

TEST(SystemInterfaces, LoopbackAloneIsNoInterface) {
  testing::RunInPrivateNetns([] {
    CNetInterfaceList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Address(0), kNoAddress);
  });
}

TEST(SystemInterfaces, ThePcOfANetnsLab) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  const Ipv4Address pc = lab.PcAddress();
  const Ipv4Address mask = MaskOfPrefix(lab.PrefixLength());
  const std::string mac = lab.HardwareAddressText(lab.Pc());
  ASSERT_NE(pc, kNoAddress);
  ASSERT_FALSE(mac.empty());
  testing::RunInNetns(lab.Pc(), [&] {
    CNetInterfaceList list;
    EXPECT_EQ(list.Count(), 1) << "lo is not listed; lan0 is the one Ethernet interface";
    EXPECT_EQ(list.Address(0), pc);
    EXPECT_EQ(list.Mask(0), mask);
    MacAddress hardware{};
    ASSERT_TRUE(list.HardwareAddress(0, &hardware));
    EXPECT_EQ(MacText(hardware), mac);
    EXPECT_EQ(list.IndexOfAddress(pc), 0);
  });
}

TEST(SystemInterfaces, AnInterfaceAddedLaterIsFoundAtTheNextQuestion) {
  testing::CNetnsLab lab(0);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    CNetInterfaceList list;
    ASSERT_EQ(list.Count(), 1);
    // A second Ethernet interface, with an address of its own, after lan0.
    int status = -1;
    // The && makes status cover both commands, so a failed link creation is not hidden by the
    // second one.
    testing::RunCommand("ip link add name extra0 type veth peer name extra1 && "
                        "ip addr add 198.19.7.1/16 dev extra0 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(list.Count(), 3) << "both ends of the new veth pair are Ethernet";
    const Ipv4Address added{198, 19, 7, 1};
    int index = list.IndexOfAddress(added);
    // An unknown address would answer 0, so an index above 0 shows that the new interface was
    // really found.
    EXPECT_GT(index, 0);
    EXPECT_EQ(list.Address(index), added);
    EXPECT_EQ(list.Mask(index), (Ipv4Address{255, 255, 0, 0}));
  });
}

}  // namespace
}  // namespace tavix
