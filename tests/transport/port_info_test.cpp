// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/texts.h"
#include "transport/port_info.h"

namespace tavix {
namespace {

// Checks how a port descriptor becomes display text and a serial number, which fields count when
// two descriptors are compared, and how an IP address is read back from the text. Com and Lan
// build the descriptors and leave the fields they do not set at their defaults, so that a test
// varies only what it is about.
CPortInfo Com(int index, int baud) {
  CPortInfo p;
  p.portKind = kPortCom;
  p.comIndex = index;
  p.baudRate = baud;
  return p;
}

CPortInfo Lan(std::array<std::uint8_t, 4> ip, std::array<std::uint8_t, 6> mac) {
  CPortInfo p;
  p.portKind = kPortLan;
  p.ipAddress = ip;
  p.macAddress = mac;
  return p;
}

// comIndex counts from zero while the text counts from one: index 2 reads COM3 and index 255 reads
// COM256.
TEST(PortInfo, AccessTextInBothLanguages) {
  CPortInfo usb;
  usb.portKind = kPortUsb;
  struct Case {
    CPortInfo port;
    const char* german;
    const char* english;
  } cases[] = {
      {CPortInfo{}, "unbekannt", "unknown"},
      {Com(2, 19200), "COM3 19200 Baud", "serial COM3 19200 Baud"},
      {Com(255, 187500), "COM256 187500 Baud", "serial COM256 187500 Baud"},
      {Lan({198, 18, 0, 7}, {}), "IP:198.18.0.7", "IP:198.18.0.7"},
      {usb, "USB", "USB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.port.GetAccessText(kLanguageGerman), c.german);
    EXPECT_EQ(c.port.GetAccessText(kLanguageEnglish), c.english);
  }
}

TEST(PortInfo, SerialTextOfLanAdaptersOnly) {
  CPortInfo lan = Lan({198, 18, 0, 7}, {0x02, 0x00, 0x00, 0x01, 0x02, 0x03});
  // The number is the last three bytes of the hardware address, high byte first: 1 * 65536 + 2 *
  // 256 + 3 = 66051. The leading 0x02 does not count.
  EXPECT_EQ(lan.SerialNumber(), 66051u);
  EXPECT_EQ(lan.GetSerialText(), "00066051");
  // Three bytes of 0xFF give the largest number, which fills all eight digits; smaller ones are
  // padded with zeros.
  EXPECT_EQ(Lan({}, {0, 0, 0, 0xFF, 0xFF, 0xFF}).GetSerialText(), "16777215");
  EXPECT_EQ(CPortInfo{}.GetSerialText(), "--------");
  CPortInfo com = Com(0, 19200);
  // The same hardware address on a COM port still gives dashes, so the port kind decides and not
  // whether the address is set.
  com.macAddress = {0x02, 0x00, 0x00, 0x01, 0x02, 0x03};
  EXPECT_EQ(com.GetSerialText(), "--------");
}

TEST(PortInfo, EqualityIgnoresInterfaceAndBindMode) {
  CPortInfo a = Lan({198, 18, 0, 7}, {2, 0, 0, 1, 2, 3});
  CPortInfo b = a;
  b.ifIndex = 3;
  b.noBind = 1;
  EXPECT_EQ(a, b);
  CPortInfo c = a;
  // Each unequal LAN descriptor starts as a copy of a with a single byte changed, so that byte
  // alone must make the difference.
  c.macAddress[5] = 4;
  EXPECT_NE(a, c);
  CPortInfo d = a;
  d.ipAddress[3] = 8;
  EXPECT_NE(a, d);
  EXPECT_NE(Com(0, 19200), Com(0, 38400));
  EXPECT_NE(Com(0, 19200), Com(1, 19200));
  CPortInfo e = Com(0, 19200);
  e.portKind = kPortUsb;
  EXPECT_NE(Com(0, 19200), e);
}

TEST(PortInfo, AddressBackFromAccessText) {
  std::array<std::uint8_t, 4> ip{};
  ASSERT_TRUE(ParseAccessTextAddress("IP:198.18.0.7", &ip));
  EXPECT_EQ(ip, (std::array<std::uint8_t, 4>{198, 18, 0, 7}));
  EXPECT_FALSE(ParseAccessTextAddress("USB", &ip));
  // An address needs exactly four parts, and 256 does not fit in a byte.
  EXPECT_FALSE(ParseAccessTextAddress("IP:1.2.3", &ip));
  EXPECT_FALSE(ParseAccessTextAddress("IP:1.2.3.256", &ip));
  EXPECT_FALSE(ParseAccessTextAddress("", &ip));
}

}  // namespace
}  // namespace tavix
