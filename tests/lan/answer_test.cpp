// SPDX-License-Identifier: GPL-3.0-or-later
// Reading discovery answers: the fields, the two name rules, short answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lan/lan_answer.h"
#include "lan/lan_layout.h"

namespace tavix {
namespace {

// Builds a full-size answer for the tests to alter. What is not set here stays zero, the name
// field included, so a short name copied in later is already followed by zeros.
std::vector<std::uint8_t> AnswerBytes() {
  std::vector<std::uint8_t> a(lan::answer::kSize, 0);
  const std::string marker = "QV_LAN==";
  std::copy(marker.begin(), marker.end(), a.begin());
  // One run of 13 bytes covers three adjoining fields: four of IP address, six of hardware address
  // and three version digits as ASCII characters.
  const std::uint8_t fields[] = {198, 18, 0, 2, 0x02, 0x00, 0x00, 0x01, 0x02, 0x03, '1', '2', '3'};
  std::copy(std::begin(fields), std::end(fields), a.begin() + lan::answer::kIp);
  // The gateway follows the mask directly, so both are written in one copy.
  const std::uint8_t mask[] = {255, 255, 254, 0, 198, 18, 0, 254};
  std::copy(std::begin(mask), std::end(mask), a.begin() + lan::answer::kMask);
  a[lan::answer::kDhcp] = 0xAA;
  a[lan::answer::kHardwareType] = 0xF7;
  return a;
}

TEST(LanAnswer, FieldsAtTheirOffsets) {
  const LanAnswer answer = StoreLanAnswer(AnswerBytes().data(), lan::answer::kSize);
  EXPECT_TRUE(HasAnswerMarker(answer));
  EXPECT_EQ(AnswerIpAddress(answer), (Ipv4Address{198, 18, 0, 2}));
  EXPECT_EQ(AnswerHardwareAddress(answer), (MacAddress{2, 0, 0, 1, 2, 3}));
  // The digits become hexadecimal places, so '1' '2' '3' reads as 0x123 and not as decimal 123.
  EXPECT_EQ(AnswerVersion(answer), 0x123u) << "version bytes '1' '2' '3'";
  EXPECT_EQ(AnswerSubnetMask(answer), (Ipv4Address{255, 255, 254, 0}));
  EXPECT_EQ(AnswerGateway(answer), (Ipv4Address{198, 18, 0, 254}));
  EXPECT_TRUE(AnswerDhcpActive(answer));
  EXPECT_EQ(AnswerDeviceKind(answer), 5);
  // The serial number is the last three bytes of the hardware address, in decimal and padded to
  // eight digits: 1 * 65536 + 2 * 256 + 3 = 66051.
  EXPECT_EQ(AnswerSerialText(answer), "00066051") << "0x010203";
}

// 0xAB differs from 0xAA in a single bit and still reads as inactive, so the byte is compared
// whole and not tested for being nonzero.
TEST(LanAnswer, DhcpOnlyFor0xAAAndKindsByHardwareType) {
  std::vector<std::uint8_t> bytes = AnswerBytes();
  struct Case {
    std::uint8_t dhcpByte;
    bool dhcp;
    std::uint8_t type;
    int kind;
  } cases[] = {{0xAA, true, 0xF7, 5}, {0xFF, false, 0xFB, 6}, {0x01, false, 0x00, 0}, {0xAB, false, 0xFF, 2}};
  for (const Case& c : cases) {
    bytes[lan::answer::kDhcp] = c.dhcpByte;
    bytes[lan::answer::kHardwareType] = c.type;
    const LanAnswer answer = StoreLanAnswer(bytes.data(), bytes.size());
    // The cast to int makes a failure print the byte as a number rather than as a character.
    EXPECT_EQ(AnswerDhcpActive(answer), c.dhcp) << int{c.dhcpByte};
    EXPECT_EQ(AnswerDeviceKind(answer), c.kind) << int{c.type};
  }
}

// The list name ends at 0, 0xFF or 0xCC and keeps trailing blanks. The settings name ends at 0
// alone, keeps 0xFF and 0xCC as characters, and loses trailing blanks. Both stop after 16 bytes.
TEST(LanAnswer, NameRules) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> field;  // from offset 22; the rest stays 0
    std::string listName;
    std::string settingsName;
  } cases[] = {
      {"ABC then 0xFF", {'A', 'B', 'C', 0xFF, 0xFF, 0xFF}, "ABC", "ABC\xFF\xFF\xFF"},
      {"ABC then 0xCC", {'A', 'B', 'C', 0xCC, 'X'}, "ABC", "ABC\xCC" "X"},
      {"ABC then zero", {'A', 'B', 'C', 0, 'X'}, "ABC", "ABC"},
      {"trailing blanks", {'A', 'B', ' ', ' '}, "AB  ", "AB"},
      {"all 16 used, the next byte is not part of it",
       {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'Z'},
       "0123456789abcdef", "0123456789abcdef"},
      {"empty", {0}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh bytes for each row, or the rest of a longer name would follow a shorter one.
    std::vector<std::uint8_t> bytes = AnswerBytes();
    // The 17 byte row writes its 'Z' just past the name field, which shows that the readers stop
    // by length even when no end byte comes.
    std::copy(c.field.begin(), c.field.end(), bytes.begin() + lan::answer::kName);
    const LanAnswer answer = StoreLanAnswer(bytes.data(), bytes.size());
    EXPECT_EQ(AnswerListName(answer), c.listName);
    EXPECT_EQ(AnswerSettingsName(answer), c.settingsName);
  }
}

TEST(LanAnswer, ShortAnswersCountMissingBytesAsZeroAndLongOnesAreCut) {
  std::vector<std::uint8_t> bytes = AnswerBytes();
  // The added bytes are 0x77, so a read past the real answer would not look like zero filling.
  bytes.resize(300, 0x77);
  for (std::size_t length : {0u, 1u, 20u, 100u, 121u, 122u, 300u}) {
    SCOPED_TRACE(length);
    const LanAnswer answer = StoreLanAnswer(bytes.data(), length);
    // The bound is the stored answer's own fixed size. With length 20, bytes 0 to 19 must match
    // and the rest be zero; with 300 the surplus has no place in it.
    for (std::size_t i = 0; i < answer.size(); ++i) {
      ASSERT_EQ(answer[i], i < length ? bytes[i] : 0) << "byte " << i;
    }
  }
  // A null pointer gives the all-zero answer even though the length claims 50 bytes.
  EXPECT_EQ(StoreLanAnswer(nullptr, 50), LanAnswer{});
}

}  // namespace
}  // namespace tavix
