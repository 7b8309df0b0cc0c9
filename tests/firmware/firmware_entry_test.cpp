// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/shared_values.h"
#include "firmware/firmware_entry.h"
#include "firmware/image_file.h"
#include "cable/config_checksum.h"
#include "sim/fwgen/fwgen.h"
#include "tests/firmware/firmware_folder.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Offsets of the two configuration blocks in the main image; each is kBlockSize long, so they
// cover 0x3000 to 0x3FFF and 0x7000 to 0x7FFF.
constexpr std::size_t kBlock1 = 0x3000;
constexpr std::size_t kBlock2 = 0x7000;
constexpr std::size_t kBlockSize = 0x1000;
const SBuildTime kWhen{2, 4, 2021, 10, 30};

// Compares the half-open range from..to at the same offsets in both buffers. std::equal checks no
// bounds here, so both must hold at least "to" bytes.
bool Same(const Bytes& loaded, const Bytes& file, std::size_t from, std::size_t to) {
  return std::equal(loaded.begin() + static_cast<std::ptrdiff_t>(from), loaded.begin() + static_cast<std::ptrdiff_t>(to),
                    file.begin() + static_cast<std::ptrdiff_t>(from));
}

bool AllEqual(const Bytes& bytes, std::size_t from, std::uint8_t value) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                     [value](std::uint8_t b) { return b == value; });
}

// A loaded image buffer: the file's image bytes, then fill up to the buffer size.
void ExpectLoadedAs(const Bytes& loaded, const Bytes& file, std::uint8_t fill, bool skipConfigBlocks) {
  // The size check has to stop the helper, because the comparisons below would otherwise run past
  // the end of a shorter buffer.
  ASSERT_EQ(loaded.size(), ImageBufferSize(file.size()));
  // Loading puts new data into these blocks, so only 0 to 0x2FFF, 0x4000 to 0x6FFF and 0x8000 to
  // the end can match the file.
  if (skipConfigBlocks) {
    EXPECT_TRUE(Same(loaded, file, 0, kBlock1));
    EXPECT_TRUE(Same(loaded, file, kBlock1 + kBlockSize, kBlock2));
    EXPECT_TRUE(Same(loaded, file, kBlock2 + kBlockSize, file.size()));
  } else {
    EXPECT_TRUE(Same(loaded, file, 0, file.size()));
  }
  EXPECT_TRUE(AllEqual(loaded, file.size(), fill));
}

void ExpectEmpty(const CFirmwareEntry& entry) {
  EXPECT_EQ(entry.GetVersion(), 0u);
  EXPECT_FALSE(entry.Image().HasMainImage());
  EXPECT_EQ(entry.Image().MainSize(), 0);
  EXPECT_EQ(entry.Image().BootLoaderSize(), 0);
  EXPECT_EQ(entry.Image().LoaderSize(), 0);
}

class FirmwareEntryTest : public ::testing::Test {
 protected:
  testing::CFirmwareFolder folder_;
};

TEST_F(FirmwareEntryTest, EveryKindLoadsItsImagesFromAGeneratedFolder) {
  struct SCase {
    int kind;
    std::uint32_t version;
    const char* versionText;
  };
  const SCase cases[] = {{1, 0x205, "2.05"}, {2, 0x112, "1.12"}, {3, 0x130, "1.30"}, {4, 0x999, "9.99"},
                         {5, 0x101, "1.01"}, {6, 0x250, "2.50"}, {7, 0x107, "1.07"}, {8, 0x300, "3.00"}};
  for (bool masked : {false, true}) {
    // This folder takes over from folder_ as the one searched, and a new one per round keeps plain
    // and masked files apart.
    testing::CFirmwareFolder folder;
    fwgen::SFolderOptions options;
    for (const SCase& c : cases) options.kinds.push_back({c.kind, c.version});
    options.masked = masked;
    folder.Generate(options);
    for (const SCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (masked ? " masked" : " plain"));
      CFirmwareEntry entry(c.kind);
      ASSERT_EQ(entry.LoadAt({}, kWhen), 1);
      EXPECT_EQ(entry.GetVersion(), c.version);
      EXPECT_EQ(entry.GetVersionText(), c.versionText);
      EXPECT_EQ(entry.GetKind(), c.kind);
      // Kind 1 is a bare main image: no rewritten configuration blocks, no loaders, and 0xFF as
      // fill instead of 0xA6.
      const bool configured = c.kind >= 2;
      ExpectLoadedAs(entry.Image().MainImage(), fwgen::MainImage(c.kind, c.version, fwgen::kDefaultBootIdentity),
                     configured ? 0xA6 : 0xFF, configured);
      if (configured) {
        ExpectLoadedAs(entry.Image().BootLoaderImage(), fwgen::BootLoaderImage(c.kind, fwgen::kDefaultBootIdentity),
                       0xFF, false);
        ExpectLoadedAs(entry.Image().LoaderImage(), fwgen::RamLoaderImage(c.kind), 0xFF, false);
      } else {
        EXPECT_EQ(entry.Image().BootLoaderSize(), 0);
        EXPECT_EQ(entry.Image().LoaderSize(), 0);
      }
    }
  }
}

TEST_F(FirmwareEntryTest, TheLoadedBlocksAreScrambledCopiesWithTheirChecksums) {
  folder_.Generate(3, 0x142);
  // 0x3C everywhere makes bytes taken over from the device's block recognisable, here at 0x15D and
  // 0xF04.
  Bytes device(kBlockSize, 0x3C);
  CFirmwareEntry entry(3);
  ASSERT_EQ(entry.LoadAt(device, kWhen), 1);
  const Bytes& image = entry.Image().MainImage();
  for (std::size_t at : {kBlock1, kBlock2}) {
    Bytes block(kBlockSize);
    // XOR with the key undoes the scrambling, so the offsets and checksums below apply to the
    // plain block.
    for (std::size_t i = 0; i < kBlockSize; ++i) block[i] = image[at + i] ^ shared::kScramblingKey;
    SCOPED_TRACE(::testing::Message() << "block at 0x" << std::hex << at);
    EXPECT_EQ(block[0x000], 0xAA);
    EXPECT_EQ(block[0xFFE], at == kBlock1 ? 1 : 2);
    EXPECT_EQ(std::string(block.begin() + 0x180, block.begin() + 0x18C), "020420211030");
    EXPECT_EQ(std::string(block.begin() + 0x190, block.begin() + 0x194), "0142");
    EXPECT_EQ(block[0x1A2], 0xFE);
    EXPECT_EQ(block[0x15D], 0x3C);
    EXPECT_EQ(block[0xF04], 0x3C);
    // Stored low byte first, straight after the bytes it covers: 0x000 to 0x17D here, 0x180 to
    // 0x1FD for the second checksum.
    EXPECT_EQ(block[0x17E] | (block[0x17F] << 8), ConfigChecksum(block.data(), 0x17E));
    EXPECT_EQ(block[0x1FE] | (block[0x1FF] << 8), ConfigChecksum(block.data() + 0x180, 0x7E));
  }
}

TEST_F(FirmwareEntryTest, LoadWritesTheTimeOfTheLoad) {
  folder_.Generate(2, 0x112);
  auto stamp = [] {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%d%m%Y%H%M", &local);
    return std::string(text);
  };
  // Taken before and after the load, since the minute may change in between; the written time must
  // equal one of the two.
  std::string before = stamp();
  CFirmwareEntry entry(2);
  ASSERT_EQ(entry.Load(), 1);
  std::string after = stamp();
  std::string written;
  for (std::size_t i = 0; i < 12; ++i) {
    written += static_cast<char>(entry.Image().MainImage()[kBlock1 + 0x180 + i] ^ shared::kScramblingKey);
  }
  EXPECT_TRUE(written == before || written == after) << written << " not in " << before << ".." << after;
}

TEST_F(FirmwareEntryTest, AKind1EntryLoadsFromItsMainFileAlone) {
  // No loader files are written, so the load would fail if kind 1 asked for them.
  folder_.WriteImage("MPIV205.UPD", fwgen::MainImage(1, 0x205, fwgen::kDefaultBootIdentity));
  CFirmwareEntry entry(1);
  ASSERT_EQ(entry.Load(), 1);
  EXPECT_EQ(entry.GetVersion(), 0x205u);
  EXPECT_EQ(entry.GetVersionText(), "2.05");
}

TEST_F(FirmwareEntryTest, AnyMissingOrBadFileLeavesTheEntryEmpty) {
  struct SCase {
    const char* what;
    int kind;
    void (*spoil)(const testing::CFirmwareFolder&);
  };
  const SCase cases[] = {
      {"no boot loader", 2, [](const testing::CFirmwareFolder& f) { f.Remove("ruvizi.up2"); }},
      {"no RAM loader", 2, [](const testing::CFirmwareFolder& f) { f.Remove("NEWLOAD.up2"); }},
      {"kind 7 without the shared boot loader", 7, [](const testing::CFirmwareFolder& f) { f.Remove("ruvizi.up2"); }},
      {"no main image", 4, [](const testing::CFirmwareFolder& f) { f.Remove("MPIV112.UPT"); }},
      {"only version 0.00", 2,
       [](const testing::CFirmwareFolder& f) {
         std::filesystem::rename(f.File("MPIV112.UP2"), f.File("MPIV000.UP2"));
       }},
      {"a changed byte in the main image", 5,
       [](const testing::CFirmwareFolder& f) {
         Bytes bytes = f.Read("MPIV112.UPL");
         bytes[0x20000] ^= 0x01;
         f.WriteBytes("MPIV112.UPL", bytes);
       }},
      {"a changed byte in the boot loader", 6,
       [](const testing::CFirmwareFolder& f) {
         Bytes bytes = f.Read("ruvizi.ups");
         bytes[0x2FF8] ^= 0x01;
         f.WriteBytes("ruvizi.ups", bytes);
       }},
      {"a short RAM loader", 8, [](const testing::CFirmwareFolder& f) { f.WriteBytes("NEWLOAD.up7", Bytes{1, 2}); }},
      {"a short main image", 1, [](const testing::CFirmwareFolder& f) { f.WriteBytes("MPIV112.UPD", Bytes{0}); }},
  };
  for (const SCase& c : cases) {
    testing::CFirmwareFolder folder;
    folder.Generate(c.kind, 0x112);
    CFirmwareEntry entry(c.kind);
    ASSERT_EQ(entry.Load(), 1) << c.what << ": the unspoilt folder loads";
    c.spoil(folder);
    EXPECT_EQ(entry.Load(), 0) << c.what;
    ExpectEmpty(entry);
    EXPECT_EQ(entry.GetKind(), c.kind) << c.what;
  }
}

// A newer main image that cannot be used does not hide an older one that can.
TEST_F(FirmwareEntryTest, TheNewestUsableMainImageWins) {
  testing::CFirmwareFolder folder;
  folder.Generate(3, 0x112);
  std::filesystem::create_symlink(folder.File("gone"), folder.File("MPIV113.UPM"));
  folder.WriteBytes("MPIV114.UPM", Bytes{0});
  CFirmwareEntry entry(3);
  EXPECT_EQ(entry.Load(), 1);
  EXPECT_EQ(entry.GetVersion(), 0x112u);
  std::filesystem::remove(folder.File("MPIV112.UPM"));
  EXPECT_EQ(entry.Load(), 0) << "none is usable";
  ExpectEmpty(entry);
}

TEST_F(FirmwareEntryTest, KindZeroHasNoFirmware) {
  folder_.Generate();
  CFirmwareEntry entry(0);
  EXPECT_EQ(entry.Load(), 0);
  ExpectEmpty(entry);
}

TEST_F(FirmwareEntryTest, CopiesOwnTheirImages) {
  folder_.Generate(4, 0x120);
  CFirmwareEntry entry(4);
  ASSERT_EQ(entry.Load(), 1);
  CFirmwareEntry copy = entry;
  ASSERT_EQ(copy.Image().MainImage(), entry.Image().MainImage());
  copy.Image().MainImage()[0x20000] ^= 0xFF;
  copy.Image().LoaderImage()[0x200] ^= 0xFF;
  EXPECT_NE(copy.Image().MainImage()[0x20000], entry.Image().MainImage()[0x20000]);
  EXPECT_NE(copy.Image().LoaderImage()[0x200], entry.Image().LoaderImage()[0x200]);
  // Release empties the copy's images and version but not its kind, and leaves the original alone.
  copy.Image().Release();
  ExpectEmpty(copy);
  EXPECT_EQ(copy.GetKind(), 4);
  EXPECT_EQ(entry.GetVersion(), 0x120u);
}

TEST_F(FirmwareEntryTest, BootIdentityIsComparedWithBytes8To11) {
  fwgen::SFolderOptions options;
  options.kinds = {{2, 0x112}};
  options.bootIdentity = {0xDE, 0xAD, 0xBE, 0xEF};
  folder_.Generate(options);
  CFirmwareEntry entry(2);
  Bytes identity(16, 0x00);
  EXPECT_FALSE(entry.Image().BootIdDiffers(identity)) << "no image: nothing differs";
  ASSERT_EQ(entry.Load(), 1);
  EXPECT_TRUE(entry.Image().BootIdDiffers(identity));
  std::copy(options.bootIdentity.begin(), options.bootIdentity.end(), identity.begin() + 8);
  EXPECT_FALSE(entry.Image().BootIdDiffers(identity));
  identity[0] = 0x55;  // bytes outside 8 to 11 do not count
  identity[15] = 0x55;
  EXPECT_FALSE(entry.Image().BootIdDiffers(identity));
  identity[11] ^= 0x01;
  EXPECT_TRUE(entry.Image().BootIdDiffers(identity));
  // Eleven bytes end at index 10, so the last byte to compare is absent and this counts as
  // different.
  EXPECT_TRUE(entry.Image().BootIdDiffers(Bytes(11, 0))) << "too short an identity";
}

TEST(FirmwareImage, SectionTotalsAndBasesPerKind) {
  struct SCase {
    int kind;
    std::uint32_t base;
    std::uint32_t mode3;
    std::uint32_t mode4;
    std::uint32_t mode5;
    std::uint32_t ramLoaderAddress;
  };
  // Modes 4 and 5 total 0x2000 bytes more than mode 3 for kinds 2 to 8; for kinds 0, 1 and 9
  // everything is zero.
  const SCase cases[] = {
      {0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 0},
      {2, 0x80000, 0x3FE00, 0x41E00, 0x41E00, 0xF80200},
      {3, 0x80000, 0x3FE00, 0x41E00, 0x41E00, 0xF80200},
      {4, 0x100000, 0x7FE00, 0x81E00, 0x81E00, 0xF00200},
      {5, 0x80000, 0x7FE00, 0x81E00, 0x81E00, 0xF80200},
      {6, 0x80000, 0x7FE00, 0x81E00, 0x81E00, 0xF80200},
      {7, 0x80000, 0x3FE00, 0x41E00, 0x41E00, 0xF80200},
      {8, 0x80000, 0x7FE00, 0x81E00, 0x81E00, 0xF80200},
      {9, 0, 0, 0, 0, 0},
  };
  for (const SCase& c : cases) {
    CFirmwareImage image(c.kind);
    EXPECT_EQ(image.GetBase(), c.base) << "kind " << c.kind;
    EXPECT_EQ(image.GetTotalBytes(3), c.mode3) << "kind " << c.kind;
    EXPECT_EQ(image.GetTotalBytes(4), c.mode4) << "kind " << c.kind;
    EXPECT_EQ(image.GetTotalBytes(5), c.mode5) << "kind " << c.kind;
    if (c.ramLoaderAddress != 0) {
      const SSection& loader = image.GetSectionTable()[0];
      // The address is compared relative to the base in 24 bits: a loader at 0x200 with base
      // 0x80000 gives 0x200 - 0x80000, which wraps to 0xF80200.
      EXPECT_EQ((loader.address - c.base) & 0xFFFFFF, c.ramLoaderAddress) << "kind " << c.kind;
    }
  }
}

TEST(FirmwareImage, VersionTextShowsThreeDigits) {
  struct SCase {
    std::uint32_t version;
    const char* text;
  };
  // Only the lowest three hexadecimal digits are shown, so 0x1205 gives 2.05.
  const SCase cases[] = {{0x123, "1.23"}, {0, "0.00"}, {0x999, "9.99"}, {0x1205, "2.05"}};
  for (const SCase& c : cases) {
    CFirmwareImage image(2);
    image.SetVersion(c.version);
    EXPECT_EQ(image.GetVersionText(), c.text);
  }
}

}  // namespace
}  // namespace tavix
