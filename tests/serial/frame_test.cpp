// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "cable/command_frame.h"
#include "cable/loader_frame.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CommandFrame, FixedFramesOfTheCommandTable) {
  struct Case {
    const char* name;
    Frame frame;
    Bytes expected;
  };
  const Case cases[] = {
      {"V", VersionFrame(), {0x01, 0x55, 0x56, 0, 0, 0, 0, 0x10, 0x03}},
      {"R", ReadMemoryFrame(0xFF802F80), {0x01, 0x55, 0x52, 0xFF, 0x80, 0x2F, 0x80, 0x10, 0x03}},
      {"!", RestartFrame(), {0x01, 0x55, 0x21, 0, 0, 0, 0, 0x10, 0x03}},
      {"E", FactoryDefaultsFrame(), {0x01, 0x55, 0x45, 0, 0, 0, 0, 0x10, 0x03}},
      {"C", ErrorLogFrame(), {0x01, 0x55, 0x43, 0, 0, 0, 0, 0x10, 0x03}},
      {"G", ReadBusSettingsFrame(), {0x01, 0x55, 0x47, 0x10, 0x03}},
      {"F?", ReadFunctionParametersFrame(),
       {0x01, 0x55, 0x46, 0x3F, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x03}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.frame, c.expected) << c.name;
}

// The check is the XOR of the whole frame, DLE ETX included: 01^55^56 gives 02, ^10 gives 12, ^03
// gives 11.
TEST(CommandFrame, BlockCheckOfTheVersionFrame) { EXPECT_EQ(BlockCheck(VersionFrame()), 0x11); }

TEST(CommandFrame, DataBytesDleAreDoubled) {
  EXPECT_EQ(ReadMemoryFrame(0x00103010),
            (Bytes{0x01, 0x55, 0x52, 0x00, 0x10, 0x10, 0x30, 0x10, 0x10, 0x10, 0x03}));
}

// Seven leading bytes, the text, a terminating 0 and DLE ETX make ten bytes plus the text, so 118
// characters fill the 128-byte limit and 119 give no frame. A text with an embedded 0 is refused
// too, which is why the length 4 is passed explicitly.
TEST(CommandFrame, ModemFrameLimits) {
  std::optional<Frame> at = ModemFrame("AT");
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, (Bytes{0x01, 0x55, 0x4D, 0, 0, 0, 0, 'A', 'T', 0x00, 0x10, 0x03}));
  std::optional<Frame> longest = ModemFrame(std::string(118, 'A'));
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->size(), 128u);
  EXPECT_FALSE(ModemFrame(std::string(119, 'A')));
  EXPECT_FALSE(ModemFrame(std::string("AT\0Z", 4)));
}

TEST(LoaderFrame, Layouts) {
  EXPECT_EQ(BuildLoaderFrame(0x04, 0x200, nullptr), (Bytes{0x04, 0x00, 0x02, 0x00, 0x00, 0x06}));

  const Bytes zeros(128, 0);
  Bytes program = BuildLoaderFrame(0x01, 0x012345, zeros.data());
  Bytes expected{0x01, 0x01, 0x23, 0x45};
  expected.insert(expected.end(), 128, 0);
  expected.push_back(0x00);
  expected.push_back(0x6A);
  EXPECT_EQ(program, expected);

  // Only the low 24 bits of the address go out; the sum wraps at 65536.
  const Bytes ones(128, 0xFF);
  Bytes write = BuildLoaderFrame(0x80, 0xAB123456, ones.data());
  ASSERT_EQ(write.size(), 134u);
  EXPECT_EQ(Bytes(write.begin(), write.begin() + 4), (Bytes{0x80, 0x12, 0x34, 0x56}));
  // Code and address add up to 284, the data to 128 * 255 = 32640; together that is 0x809C, so
  // byte 132 is 80 and byte 133 is 9C.
  const unsigned sum = (0x80 + 0x12 + 0x34 + 0x56 + 128 * 0xFF) & 0xFFFF;
  EXPECT_EQ(write[132], sum >> 8);
  EXPECT_EQ(write[133], sum & 0xFF);
}

TEST(LoaderFrame, WhichCodesCarryData) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const bool request = c == 0x01 || c == 0x02 || c == 0x08 || c == 0x10 || c == 0x20 || c == 0x80;
    EXPECT_EQ(LoaderRequestCarriesData(c), request) << code;
    EXPECT_EQ(LoaderReplyCarriesData(c), c == 0x08 || c == 0x10 || c == 0x40) << code;
  }
  // A data code without data gives no frame.
  EXPECT_TRUE(BuildLoaderFrame(0x80, 0, nullptr).empty());
  // 0x40 carries data only in a reply, so a request with it needs none: code, three address bytes
  // and two sum bytes make 6.
  EXPECT_EQ(BuildLoaderFrame(0x40, 0x3000, nullptr).size(), 6u);
}

}  // namespace
}  // namespace tavix
