// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's settings for the service records and the program a cable starts in.
#include <gtest/gtest.h>

#include "sim/options.h"

namespace tavix::sim {
namespace {

TEST(SimServiceOptions, CableSpecsSetTheRecordsAndTheStart) {
  CableConfig config;
  std::string error;
  ASSERT_TRUE(ParseCableSpec("kind=7,errors=01080000,bus=AA031FFEFF025588,start=wren", &config, &error)) << error;
  // Two hexadecimal digits make one byte: 01080000 becomes 1, 8, 0, 0.
  EXPECT_EQ(config.errorReport, (std::vector<std::uint8_t>{1, 8, 0, 0}));
  EXPECT_EQ(config.busSettings, (BusRecord{0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88}));
  EXPECT_EQ(config.startMode, DeviceModeId::Wren);
  // Parses into the same config again, so the later spec has to replace the start mode: Wren
  // becomes PpiBoot. The functions value has 34 digits, which are 17 bytes.
  ASSERT_TRUE(ParseCableSpec("kind=2,bus=old,start=ppi,ppi=nak,functions=AA071E0055AA55000100000000FF5304FF",
                             &config, &error))
      << error;
  EXPECT_FALSE(config.knowsBusSettings);
  EXPECT_EQ(config.startMode, DeviceModeId::PpiBoot);
  EXPECT_EQ(config.ppiAnswer, PpiAnswer::Nak);
  // Index 2 is the fifth and sixth digit of the value, 1E.
  EXPECT_EQ(config.functionParameters->at(2), 0x1E);

  struct Case {
    const char* spec;
    const char* error;
  } refused[] = {
      {"kind=2,bus=AA03", "bus needs 16 hexadecimal digits or old"},
      {"kind=2,functions=AA", "functions needs 34 hexadecimal digits"},
      {"kind=2,errors=0", "bad value for errors: '0'"},
      {"kind=2,start=sleep", "bad value for start: 'sleep'"},
      {"kind=2,ppi=shout", "bad value for ppi: 'shout'"},
      {"kind=2,start=wren", "only a kind-7 cable has a Wren mode"},
  };
  // Every refused spec has a valid kind first, so the error must come from the second setting, and
  // its text must match exactly.
  for (const Case& c : refused) {
    EXPECT_FALSE(ParseCableSpec(c.spec, &config, &error)) << c.spec;
    EXPECT_EQ(error, c.error);
  }
}

// A repeated key adds to the earlier ones instead of replacing them: the two locked-area settings
// give two map entries, 02 for modem and 08 for access, both with status 01.
TEST(SimServiceOptions, AreaKeysLockOrSilenceAreasAndRepeatsRepeatReplies) {
  CableConfig config;
  std::string error;
  ASSERT_TRUE(ParseCableSpec("kind=4,locked-area=modem,locked-area=access,silent-area=gsm,reply-repeats=7", &config,
                             &error))
      << error;
  EXPECT_EQ(config.areaStatus, (std::map<std::uint8_t, std::uint8_t>{{0x02, 0x01}, {0x08, 0x01}}));
  EXPECT_EQ(config.silentAreas, (std::set<std::uint8_t>{0x7E}));
  EXPECT_EQ(config.replyRepeats, 7);
  // Covers an unknown area name, an empty one, and a repeat count of 101, which is over the limit.
  const std::pair<const char*, const char*> refused[] = {
      {"kind=4,locked-area=printer", "locked-area needs modem, serial, network, access, mail or gsm"},
      {"kind=4,silent-area=", "silent-area needs modem, serial, network, access, mail or gsm"},
      {"kind=4,reply-repeats=101", "bad value for reply-repeats: '101'"},
  };
  for (const auto& [spec, why] : refused) {
    EXPECT_FALSE(ParseCableSpec(spec, &config, &error)) << spec;
    EXPECT_EQ(error, why);
  }
}

}  // namespace
}  // namespace tavix::sim
