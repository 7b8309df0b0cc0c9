// SPDX-License-Identifier: GPL-3.0-or-later
// Which version a freshly started firmware reports, from what is in flash.
#include <gtest/gtest.h>

#include <cstring>

#include "sim/config_copy.h"
#include "sim/firmware_version.h"

namespace tavix::sim {
namespace {

// A text to put into flash at a byte offset. 0x3FFF0 is 16 bytes below 0x40000, so a 16-character
// tag there ends exactly at that boundary.
struct Placed {
  std::uint32_t offset;
  const char* text;
};

TEST(SimFirmwareVersion, TagThenConfigurationDigits) {
  struct Case {
    const char* name;
    int kind;
    std::vector<Placed> texts;
    // The decimal digits are packed one per hex digit, so both "V2.31" and "0231" give 0x231. An
    // empty value means that no version is found.
    std::optional<unsigned> expected;
  };
  const Case cases[] = {
      {"kind 2 tag at the end of its flash", 2, {{0x3FFF0, "FW2 V1.12       "}}, 0x112},
      {"kind 4 tag at the end of its flash", 4, {{0x7FFF0, "FW4 V2.31       "}, {0x3FFF0, "FW4 V1.00"}}, 0x231},
      {"kind 8 tag only where the descriptor reads", 8, {{0x3FFF0, "FW8 V3.05"}}, 0x305},
      {"kind 1 tag at the end of its flash", 1, {{0x1FFF0, "FW1 V2.05"}}, 0x205},
      {"no tag: configuration digits", 3, {{0x3190, "0231"}}, 0x231},
      {"broken tag: configuration digits", 2, {{0x3FFF0, "FW2 V1x12"}, {0x3190, "0107"}}, 0x107},
      {"kind 1 has no configuration digits", 1, {{0x3190, "0231"}}, std::nullopt},
      {"nothing", 2, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets fresh memory, so a tag from an earlier row cannot answer for a later one.
    CMemoryModel memory;
    for (const Placed& p : c.texts) {
      // strlen leaves out the closing zero, so only the visible characters reach flash.
      memory.WriteFlash(p.offset, reinterpret_cast<const std::uint8_t*>(p.text), std::strlen(p.text));
    }
    EXPECT_EQ(VersionInFlash(memory, c.kind), c.expected);
  }
}

}  // namespace
}  // namespace tavix::sim
