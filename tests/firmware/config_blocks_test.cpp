// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "core/shared_values.h"
#include "firmware/config_blocks.h"
#include "cable/config_checksum.h"
#include "sim/fwgen/fwgen.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Block = std::array<std::uint8_t, 0x1000>;

// Offsets of the two blocks in the image. Each is 0x1000 bytes long, so the second ends at 0x7FFF.
constexpr std::size_t kBlock1 = 0x3000;
constexpr std::size_t kBlock2 = 0x7000;

TEST(ConfigChecksum, StartsAt8505AndAddsEveryByte) {
  struct SCase {
    Bytes bytes;
    std::uint16_t sum;
  };
  // The sum is kept in 16 bits: 0x8505 + 0xFF is 0x8604, and 256 bytes of 0xFF add 0xFF00, which
  // gives 0x18405 and wraps to 0x8405.
  const SCase cases[] = {
      {{}, 0x8505},
      {{0xFF}, 0x8604},
      {{0x01, 0x02, 0x03}, 0x850B},
      {Bytes(0x100, 0xFF), static_cast<std::uint16_t>(0x8505 + 0x100 * 0xFF)},  // wraps at 65536
  };
  for (const SCase& c : cases) EXPECT_EQ(ConfigChecksum(c.bytes), c.sum) << c.bytes.size() << " bytes";
}

// The main image as loaded: the file's bytes in a buffer of 512 KiB or more.
Bytes LoadedImage(int kind, std::uint32_t version) {
  Bytes image = fwgen::MainImage(kind, version, fwgen::kDefaultBootIdentity);
  image.resize(std::max<std::size_t>(image.size() + 128, 0x80000), 0xA6);
  return image;
}

Block Descrambled(const Bytes& image, std::size_t at) {
  Block block;
  // XOR with the same key undoes itself, so this turns the stored bytes back into plain ones.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = image[at + i] ^ shared::kScramblingKey;
  return block;
}

std::uint16_t Word(const Block& block, std::size_t at) {
  // Low byte first, matching the way ExpectedBlock stores its checksums.
  return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
}

void PutText(Block& block, std::size_t at, const char* text) {
  // The length leaves out the terminating zero, so the byte after the text keeps its value.
  std::copy(text, text + std::char_traits<char>::length(text), block.begin() + static_cast<std::ptrdiff_t>(at));
}

// What block n must hold, written out field by field from the default block.
Block ExpectedBlock(int kind, const char* versionDigits, const char* dateDigits, std::uint8_t hardwareType,
                    const Bytes& carried, std::uint16_t number) {
  Block block = fwgen::DefaultConfigBlock();
  if (kind == 3 || kind == 4) block[0x000] = 0xAA;
  // The block number is the only difference between the two blocks. It lies outside both checksum
  // ranges, so their checksums are equal.
  block[0xFFE] = static_cast<std::uint8_t>(number);
  block[0xFFF] = 0;
  PutText(block, 0x180, dateDigits);
  PutText(block, 0x190, versionDigits);
  PutText(block, 0x1A8, versionDigits);
  block[0x1A0] = 0xEE;
  block[0x1A2] = hardwareType;
  block[0x1F0] = 0x55;
  block[0x1F1] = 0x55;
  if (!carried.empty()) {
    // Offsets of the fields that belong to the device and survive an update. Those from 0x15D to
    // 0x164 lie inside the first checksum range.
    for (std::size_t at : {0xF00, 0xF01, 0xF02, 0xF03, 0xF04, 0xF05, 0x20A, 0x15D, 0x15F, 0x160, 0x161, 0x162, 0x163,
                           0x164}) {
      block[at] = carried[at];
    }
  }
  // Computed last, since the version, date and carried bytes are part of the sums. The ranges are
  // 0x000 to 0x17D and 0x180 to 0x1FD, each ending just before its own checksum.
  std::uint16_t a = ConfigChecksum(block.data(), 0x17E);
  std::uint16_t b = ConfigChecksum(block.data() + 0x180, 0x7E);
  block[0x17E] = static_cast<std::uint8_t>(a);
  block[0x17F] = static_cast<std::uint8_t>(a >> 8);
  block[0x1FE] = static_cast<std::uint8_t>(b);
  block[0x1FF] = static_cast<std::uint8_t>(b >> 8);
  return block;
}

// A device copy whose every byte differs from the default block.
Bytes DeviceCopy() {
  Block defaults = fwgen::DefaultConfigBlock();
  Bytes copy(0x1000);
  // The inversion flips all eight bits and the XOR turns back at most the lower four, so the upper
  // four always differ from the default. The index makes neighbouring bytes vary, which would
  // reveal a field copied from the wrong offset.
  for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = static_cast<std::uint8_t>(~defaults[i] ^ (i & 0x0F));
  return copy;
}

struct SKindCase {
  int kind;
  std::uint8_t hardwareType;
};
// The type byte expected at 0x1A2 for each kind that gets blocks in this test.
constexpr SKindCase kKinds[] = {{2, 0xFF}, {3, 0xFE}, {4, 0xEF}, {5, 0xF7}, {6, 0xFB}, {7, 0xDF}, {8, 0xBF}};

TEST(BuildConfigBlocks, BlocksHoldTheDefaultsTheLoadAndTheDevicesOwnFields) {
  // Day, month, year, hour, minute: with leading zeros this becomes 150320191407.
  const SBuildTime when{15, 3, 2019, 14, 7};
  const Bytes device = DeviceCopy();
  for (const SKindCase& k : kKinds) {
    for (bool withDevice : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "kind " << k.kind << (withDevice ? " with" : " without") << " device copy");
      Bytes image = LoadedImage(k.kind, 0x112);
      const Bytes before = image;
      Bytes carried = withDevice ? device : Bytes{};
      ASSERT_TRUE(BuildConfigBlocks(image, k.kind, 0x112, carried, when));

      EXPECT_EQ(Descrambled(image, kBlock1), ExpectedBlock(k.kind, "0112", "150320191407", k.hardwareType, carried, 1));
      EXPECT_EQ(Descrambled(image, kBlock2), ExpectedBlock(k.kind, "0112", "150320191407", k.hardwareType, carried, 2));
      // Nothing outside the two blocks changes, the default block included.
      for (std::size_t at : {kBlock1, kBlock2}) {
        // Puts the old bytes back into both blocks, so that comparing the whole image shows any
        // change made elsewhere.
        std::copy_n(before.begin() + static_cast<std::ptrdiff_t>(at), 0x1000, image.begin() + static_cast<std::ptrdiff_t>(at));
      }
      EXPECT_EQ(image, before);
    }
  }
}

TEST(BuildConfigBlocks, VersionAndTimeFieldsAreDigitsOfTheirValues) {
  struct SCase {
    std::uint32_t version;
    SBuildTime when;
    const char* versionDigits;
    const char* dateDigits;
  };
  const SCase cases[] = {
      {0x123, {1, 12, 2024, 0, 59}, "0123", "011220240059"},
      {0x999, {31, 1, 1999, 23, 0}, "0999", "310119992300"},
      {0x1ABC, {9, 9, 2009, 9, 9}, "1:;<", "090920090909"},  // nibbles above 9 follow '9' in ASCII
  };
  for (const SCase& c : cases) {
    Bytes image = LoadedImage(2, 0x100);
    // Each nibble of the version becomes one character, with four in all: 0x123 gives 0123. In
    // 0x1ABC the nibble A is '0' + 10, which is a colon.
    ASSERT_TRUE(BuildConfigBlocks(image, 2, c.version, {}, c.when));
    Block block = Descrambled(image, kBlock1);
    EXPECT_EQ(std::string(block.begin() + 0x190, block.begin() + 0x194), c.versionDigits);
    EXPECT_EQ(std::string(block.begin() + 0x1A8, block.begin() + 0x1AC), c.versionDigits);
    EXPECT_EQ(std::string(block.begin() + 0x180, block.begin() + 0x18C), c.dateDigits);
    // The stored checksum must cover the date and version digits just written, which lie within
    // its range.
    EXPECT_EQ(Word(block, 0x1FE), ConfigChecksum(block.data() + 0x180, 0x7E));
  }
}

TEST(BuildConfigBlocks, ADeviceCopyTooShortToHoldTheFieldsCarriesNothing) {
  Bytes image = LoadedImage(4, 0x150);
  // 0x200 bytes would reach the field at 0x15D but not the one at 0x20A. Neither is taken: the
  // fields are carried all together or not at all.
  Bytes shortCopy(0x200, 0x00);
  ASSERT_TRUE(BuildConfigBlocks(image, 4, 0x150, shortCopy, SBuildTime{}));
  Block block = Descrambled(image, kBlock1);
  Block defaults = fwgen::DefaultConfigBlock();
  EXPECT_EQ(block[0x15D], defaults[0x15D]);
  EXPECT_EQ(block[0x20A], defaults[0x20A]);
}

TEST(BuildConfigBlocks, AnImageThatEndsBeforeTheDefaultBlockIsLeftAlone) {
  // The buffer has room for both target blocks, yet the build must refuse it and leave every byte
  // as it was, not stop after writing one block.
  Bytes image(0x9FFF, 0x5A);
  EXPECT_FALSE(BuildConfigBlocks(image, 2, 0x100, {}, SBuildTime{}));
  EXPECT_EQ(image, Bytes(0x9FFF, 0x5A));
}

}  // namespace
}  // namespace tavix
