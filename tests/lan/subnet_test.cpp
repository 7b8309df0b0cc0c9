// SPDX-License-Identifier: GPL-3.0-or-later
// The subnet check of the commands on LAN adapters.
#include <gtest/gtest.h>

#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_layout.h"
#include "lan/lan_subnet.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "lan/lan_answer.h"
#include "session/current_device.h"
#include "session/local_subnet_check.h"

namespace tavix {
namespace {

// All bytes outside the address, hardware address and mask stay zero, since the subnet check is
// tested on these three fields alone.
LanAnswer Answer(MacAddress mac, Ipv4Address ip, Ipv4Address mask) {
  LanAnswer a{};
  std::copy(ip.begin(), ip.end(), a.begin() + lan::answer::kIp);
  std::copy(mac.begin(), mac.end(), a.begin() + lan::answer::kMac);
  std::copy(mask.begin(), mask.end(), a.begin() + lan::answer::kMask);
  return a;
}

// The last three bytes give the serial number: 1 * 65536 + 0 * 256 + 7 = 65543, written with eight
// digits in kSerial. Change the two constants together.
constexpr MacAddress kMac{2, 0, 0, 1, 0, 7};
const std::string kSerial = "00065543";  // 0x010007

TEST(LanSubnet, Rule) {
  const LocalSubnet pc{{198, 18, 0, 1}, {255, 255, 255, 0}};
  const LocalSubnet other{{10, 1, 2, 3}, {255, 0, 0, 0}};
  struct Case {
    const char* what;
    std::vector<LanAnswer> answers;
    std::vector<LocalSubnet> interfaces;
    int result;
  } cases[] = {
      {"same network", {Answer(kMac, {198, 18, 0, 7}, {255, 255, 255, 0})}, {pc}, 1},
      {"another network", {Answer(kMac, {198, 19, 0, 7}, {255, 255, 255, 0})}, {pc}, -4},
      {"the adapter's own mask counts: narrow", {Answer(kMac, {198, 18, 5, 7}, {255, 255, 255, 0})}, {pc}, -4},
      {"the adapter's own mask counts: wide", {Answer(kMac, {198, 18, 5, 7}, {255, 255, 0, 0})}, {pc}, 1},
      {"second interface", {Answer(kMac, {10, 200, 0, 1}, {255, 0, 0, 0})}, {pc, other}, 1},
      {"no interface", {Answer(kMac, {198, 18, 0, 7}, {255, 255, 255, 0})}, {}, -4},
      {"no answer for the serial number", {Answer({2, 0, 0, 1, 0, 8}, {198, 18, 0, 7}, {255, 255, 255, 0})}, {pc}, -4},
      {"any of several answers of the adapter",
       {Answer(kMac, {172, 16, 0, 7}, {255, 255, 0, 0}), Answer(kMac, {198, 18, 0, 7}, {255, 255, 255, 0})},
       {pc},
       1},
      {"only the last three bytes of the hardware address identify",
       {Answer({0x0A, 0xBB, 0xCC, 1, 0, 7}, {198, 18, 0, 7}, {255, 255, 255, 0})},
       {pc},
       1},
      {"an answer without a mask matches on 0.0.0.0 only", {Answer(kMac, {198, 18, 0, 7}, {0, 0, 0, 0})}, {pc}, -4},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInLocalSubnet(kSerial, c.answers, c.interfaces), c.result) << c.what;
}

// The check as a command runs it: the device's access text, the application's answer
// list and the PC's real interfaces (in a namespace made for the test).
TEST(LanSubnet, CommandGuardShowsMessage2003) {
  // A lab without devices: the answers are put into the shared list by hand, and only the PC's
  // interface is real.
  testing::CNetnsLab lab(0);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    TheApp().ResetForTests();
    testing::CMessageRecorder recorder;
    TheApp().SetMessageSink(&recorder);

    CDevice adapter(IdentityOfKind(kKindEgret));
    adapter.Record().port.portKind = kPortLan;
    adapter.Record().port.macAddress = kMac;
    adapter.Record().port.ipAddress = {198, 18, 0, 7};
    EXPECT_EQ(IsCurrentDeviceInLocalSubnet(), -4) << "no current device";
    SetCurrentDevice(&adapter);

    SharedLanAnswers().Add(Answer(kMac, {198, 19, 5, 7}, {255, 255, 255, 0}));
    EXPECT_EQ(IsCurrentDeviceInLocalSubnet(), -4);
    EXPECT_FALSE(ConfirmLocalSubnet(adapter));
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(recorder.Texts()[0], LoadText(text_ids::kLanOutsideSubnet));

    // Added beside the first answer, not in its place: one fitting answer of the adapter is
    // enough.
    SharedLanAnswers().Add(Answer(kMac, {198, 18, 0, 7}, {255, 255, 255, 0}));
    EXPECT_EQ(IsCurrentDeviceInLocalSubnet(), 1);
    EXPECT_TRUE(ConfirmLocalSubnet(adapter));

    CDevice cable(IdentityOfKind(kKindFinch));  // no "IP:" in its access text: never checked
    cable.Record().port.portKind = kPortCom;
    // With no answers left a LAN adapter would be refused, so the pass below shows that the cable
    // skips the check.
    SharedLanAnswers().Clear();
    EXPECT_TRUE(ConfirmLocalSubnet(cable));
    EXPECT_EQ(recorder.Texts().size(), 1u);
    // Reset while the recorder and the adapter still exist, because the application was given
    // pointers to both.
    TheApp().ResetForTests();
  });
}

}  // namespace
}  // namespace tavix
