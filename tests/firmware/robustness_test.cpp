// SPDX-License-Identifier: GPL-3.0-or-later
// Bad firmware and history files, made up by a seeded generator: whatever they hold,
// loading ends with a whole entry or an empty one, and the history reader ends.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "firmware/firmware_entry.h"
#include "firmware/history_text.h"
#include "firmware/image_file.h"
#include "sim/fwgen/fwgen.h"
#include "tests/firmware/firmware_folder.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr unsigned kSeed = 20240515;

// A spoilt copy of a good file: cut short, bytes changed, and half of the time with a
// trailer that fits again, so that damaged images also get past the check.
Bytes Spoil(const Bytes& good, std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> length(0, good.size());
  Bytes image(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length(random)));
  if (!image.empty()) {
    std::uniform_int_distribution<std::size_t> where(0, image.size() - 1);
    for (int i = std::uniform_int_distribution<int>(0, 8)(random); i > 0; --i) {
      image[where(random)] = static_cast<std::uint8_t>(random());
    }
  }
  if (random() % 2 == 0) return image;
  return fwgen::WithTrailer(image, random() % 2 == 0);
}

TEST(Robustness, SpoiltFilesLoadWholeOrNotAtAll) {
  std::mt19937 random(kSeed);
  testing::CFirmwareFolder folder;
  folder.Generate(2, 0x112);
  const Bytes goodMain = folder.Read("MPIV112.UP2");
  const Bytes goodBoot = folder.Read("ruvizi.up2");
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    folder.WriteBytes("MPIV112.UP2", round % 3 == 0 ? goodMain : Spoil(goodMain, random));
    folder.WriteBytes("ruvizi.up2", round % 3 == 0 ? Spoil(goodBoot, random) : goodBoot);
    CFirmwareEntry entry(2);
    int result = entry.Load(Bytes(0x1000, static_cast<std::uint8_t>(round)));
    if (result == 1) {
      EXPECT_EQ(entry.GetVersion(), 0x112u);
      EXPECT_GE(entry.Image().MainSize(), 0x80000);
      EXPECT_GE(entry.Image().BootLoaderSize(), 0x80000);
      EXPECT_GE(entry.Image().LoaderSize(), 0x80000);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(entry.GetVersion(), 0u);
      EXPECT_FALSE(entry.Image().HasMainImage());
      EXPECT_EQ(entry.Image().BootLoaderSize(), 0);
      EXPECT_EQ(entry.Image().LoaderSize(), 0);
    }
  }
}

TEST(Robustness, RandomBytesAreReadOrRefusedWhole) {
  std::mt19937 random(kSeed + 1);
  testing::CFirmwareFolder folder;
  for (int round = 0; round < 200; ++round) {
    Bytes file(std::uniform_int_distribution<std::size_t>(0, 600)(random));
    for (std::uint8_t& b : file) b = static_cast<std::uint8_t>(random());
    folder.WriteBytes("random.upd", file);
    Bytes buffer;
    EImageRead result = ReadImageFile(folder.File("random.upd"), 0xFF, &buffer);
    if (result == EImageRead::kOk) {
      ASSERT_EQ(buffer.size(), 0x80000u);
      EXPECT_TRUE(std::equal(file.begin(), file.end() - 4, buffer.begin()));
    } else {
      EXPECT_TRUE(buffer.empty());
    }
  }
}

// Lines made of the pieces the history reader reacts to, and of bytes it must survive.
std::string RandomHistory(std::mt19937& random) {
  static const char* const kPieces[] = {
      "Version ", "Version", "Datum: ", "Datum", "=", "+", "1.1", "0", "9", ".", " ", "\n", "\r\n", "\r",
      "x", "V", "\xFF", "\x80"};
  std::string text;
  int pieces = std::uniform_int_distribution<int>(0, 400)(random);
  for (int i = 0; i < pieces; ++i) {
    std::size_t pick = random() % (std::size(kPieces) + 1);
    if (pick == std::size(kPieces)) {
      text += '\0';
    } else {
      text += kPieces[pick];
    }
    if (random() % 50 == 0) text += std::string(std::uniform_int_distribution<std::size_t>(1, 2100)(random), 'y');
  }
  return text;
}

TEST(Robustness, OddHistoryFilesGiveTheSectionsOfTheirVersions) {
  std::mt19937 random(kSeed + 2);
  for (int round = 0; round < 300; ++round) {
    std::string file = RandomHistory(random);
    std::vector<std::string> lines = SplitHistoryLines(file);
    std::string joined;
    for (const std::string& line : lines) {
      ASSERT_LE(line.size(), 1023u);
      joined += line;
    }
    // Nothing is lost but the CR of a CR LF: a zero byte stays where it was.
    std::string withoutCr;
    for (std::size_t i = 0; i < file.size(); ++i) {
      if (file[i] != '\r' || i + 1 >= file.size() || file[i + 1] != '\n') withoutCr += file[i];
    }
    ASSERT_EQ(joined, withoutCr);
    std::uint32_t from = std::uniform_int_distribution<std::uint32_t>(0, 0x120)(random);
    std::uint32_t to = from + std::uniform_int_distribution<std::uint32_t>(0, 0x30)(random);
    // The text of a range is the sections of its versions one by one.
    std::string expected;
    for (std::uint32_t v = from + 1; v <= to; ++v) expected += HistorySectionOf(lines, v);
    if (from == 0 && to == 0) continue;
    EXPECT_EQ(HistoryTextOf(lines, from, to), expected) << "round " << round;
  }
}

TEST(Robustness, HistoryFilesThroughTheCatalogue) {
  std::mt19937 random(kSeed + 3);
  testing::CFirmwareFolder folder;
  for (int round = 0; round < 50; ++round) {
    folder.WriteText("Versheron.txt", RandomHistory(random));
    std::string text = CFirmwareEntry(2).GetHistoryText(0, 0x999);
    if (!text.empty()) {
      EXPECT_EQ(text.rfind("\n \nV ", 0), 0u) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tavix
