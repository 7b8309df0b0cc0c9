// SPDX-License-Identifier: GPL-3.0-or-later
// The settings and factory reset requests byte for byte, and the confirmation rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lan/lan_layout.h"
#include "lan/lan_settings_request.h"

namespace tavix {
namespace {

// Turns the fixed-size request into a vector, so that a comparison with the expected bytes also
// covers the length.
std::vector<std::uint8_t> Bytes(const LanSettingsRequest& r) { return {r.begin(), r.end()}; }

TEST(LanSettingsRequest, CheckWords) {
  struct Case {
    Ipv4Address address;
    std::uint16_t word;
  } cases[] = {
      {{192, 168, 1, 56}, 0x3E1F},
      {{0, 0, 0, 0}, 0xFFFF},
      {{255, 255, 255, 255}, 0x0001},  // 0x1FFFE: the carry is dropped, not folded
      {{198, 18, 0, 2}, static_cast<std::uint16_t>(~(0xC612u + 0x0002u))},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressCheckWord(c.address), c.word) << ToText(c.address);
}

// Pins the whole 45-byte layout: marker and command in 0 to 7, address, check word at 12, hardware
// address at 14, name at 20, mask at 36, gateway at 40 and the DHCP byte at 44.
TEST(LanSettingsRequest, ExampleRequestBytes) {
  LanSettings settings;
  settings.ipAddress = {192, 168, 1, 56};
  settings.subnetMask = {255, 255, 255, 0};
  settings.gateway = {0, 0, 0, 0};
  settings.dhcp = false;
  settings.name = "ABC";
  std::vector<std::uint8_t> expected = {'Q', 'V', '_', 'L', 'A', 'N', 0x24, 0x0A, 0xC0, 0xA8, 0x01, 0x38,
                                        0x3E, 0x1F, 0x02, 0x00, 0x00, 0x01, 0x02, 0x03, 'A', 'B', 'C'};
  // 23 bytes are listed so far; growing to 36 adds the 13 zeros that pad "ABC" to its 16-byte
  // field.
  expected.resize(36, 0);
  expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF});
  EXPECT_EQ(Bytes(BuildSettingsRequest(settings, {2, 0, 0, 1, 2, 3})), expected);

  // DHCP is coded as 0xAA for on and 0xFF for off, so a plain 1 or 0 would be wrong.
  settings.dhcp = true;
  EXPECT_EQ(BuildSettingsRequest(settings, {2, 0, 0, 1, 2, 3})[lan::request::kDhcp], 0xAA);
}

TEST(LanSettingsRequest, LongNamesAreCutToSixteenWithoutTerminator) {
  LanSettings settings;
  settings.name = "ABCDEFGHIJKLMNOPQRST";
  const LanSettingsRequest request = BuildSettingsRequest(settings, {});
  EXPECT_EQ(std::string(request.begin() + lan::request::kName, request.begin() + lan::request::kName + 16),
            "ABCDEFGHIJKLMNOP");
  // The mask was not set and starts with zero, so a 17th letter running over the name field would
  // show up here as 'Q'.
  EXPECT_EQ(request[lan::request::kMask], 0) << "the mask follows at once";
}

TEST(LanSettingsRequest, FactoryResetBytes) {
  std::vector<std::uint8_t> expected = {'Q', 'V', '_', 'L', 'A', 'N', 'r', 'S', 192, 168, 1, 56, 0x3E, 0x1F};
  // The zeros from byte 14 to 35 stand for an empty hardware address and an empty name; the reset
  // request carries neither.
  expected.resize(36, 0);
  expected.insert(expected.end(), {255, 255, 255, 0, 0, 0, 0, 0, 0xAA});
  EXPECT_EQ(Bytes(BuildFactoryResetRequest()), expected);
}

// An answer as an adapter that took the request would send it.
std::vector<std::uint8_t> AnswerReporting(const LanSettingsRequest& request) {
  // Copies field by field because request and answer place the same fields at different offsets.
  // The tests then spoil one part of this matching answer.
  std::vector<std::uint8_t> a(lan::answer::kSize, 0);
  std::copy(lan::kAnswerMarker.begin(), lan::kAnswerMarker.end(), a.begin());
  std::copy_n(request.begin() + lan::request::kIp, 4, a.begin() + lan::answer::kIp);
  std::copy_n(request.begin() + lan::request::kMac, 6, a.begin() + lan::answer::kMac);
  std::copy_n(request.begin() + lan::request::kName, 16, a.begin() + lan::answer::kName);
  std::copy_n(request.begin() + lan::request::kMask, 4, a.begin() + lan::answer::kMask);
  std::copy_n(request.begin() + lan::request::kGateway, 4, a.begin() + lan::answer::kGateway);
  a[lan::answer::kDhcp] = request[lan::request::kDhcp];
  return a;
}

TEST(LanSettingsRequest, ConfirmationRule) {
  LanSettings fixed;
  fixed.ipAddress = {198, 18, 0, 9};
  fixed.subnetMask = {255, 255, 255, 0};
  fixed.gateway = {198, 18, 0, 254};
  fixed.name = "ABC";
  LanSettings dhcp = fixed;
  dhcp.dhcp = true;
  using Change = void (*)(std::vector<std::uint8_t>&);
  struct Case {
    const char* what;
    const LanSettings* settings;
    Change change;
    bool confirms;
  } cases[] = {
      {"the same values", &fixed, [](std::vector<std::uint8_t>&) {}, true},
      {"a longer answer", &fixed, [](std::vector<std::uint8_t>& a) { a.resize(600, 0x55); }, true},
      {"another name", &fixed, [](std::vector<std::uint8_t>& a) { a[lan::answer::kName + 2] = 'D'; }, false},
      {"the name padded with 0xFF", &fixed, [](std::vector<std::uint8_t>& a) { a[lan::answer::kName + 3] = 0xFF; }, false},
      {"another address", &fixed, [](std::vector<std::uint8_t>& a) { a[lan::answer::kIp + 3] = 10; }, false},
      {"another mask", &fixed, [](std::vector<std::uint8_t>& a) { a[lan::answer::kMask + 3] = 128; }, false},
      {"another gateway", &fixed, [](std::vector<std::uint8_t>& a) { a[lan::answer::kGateway] = 10; }, false},
      {"DHCP reported on", &fixed, [](std::vector<std::uint8_t>& a) { a[lan::answer::kDhcp] = 0xAA; }, false},
      {"no answer marker", &fixed, [](std::vector<std::uint8_t>& a) { a[7] = '?'; }, false},
      {"cut before the DHCP byte", &fixed, [](std::vector<std::uint8_t>& a) { a.resize(110); }, false},
      {"another hardware address", &fixed, [](std::vector<std::uint8_t>& a) { a[lan::answer::kMac + 5] ^= 1; }, false},
      {"DHCP on: another hardware address", &dhcp, [](std::vector<std::uint8_t>& a) { a[lan::answer::kMac] ^= 0x80; },
       false},
      {"DHCP on: other addresses", &dhcp,
       [](std::vector<std::uint8_t>& a) {
         a[lan::answer::kIp] = 10;
         a[lan::answer::kMask] = 0;
         a[lan::answer::kGateway + 1] = 7;
       },
       true},
      {"DHCP on: another name", &dhcp, [](std::vector<std::uint8_t>& a) { a[lan::answer::kName] = 'X'; }, false},
      {"DHCP on: reported off", &dhcp, [](std::vector<std::uint8_t>& a) { a[lan::answer::kDhcp] = 0xFF; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LanSettingsRequest request = BuildSettingsRequest(*c.settings, {2, 0, 0, 1, 2, 3});
    std::vector<std::uint8_t> answer = AnswerReporting(request);
    c.change(answer);
    EXPECT_EQ(AnswerConfirmsSettings(answer.data(), answer.size(), request), c.confirms);
  }
  EXPECT_FALSE(AnswerConfirmsSettings(nullptr, 0, BuildSettingsRequest(fixed, {})));
}

}  // namespace
}  // namespace tavix
