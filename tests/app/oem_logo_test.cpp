// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "core/oem_logo.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks how COemLogo reads a 16-colour BMP file, clips it to the logo area and reports faults.
// MakeBmp builds a good file in memory whose pixel colours follow from their position, so a test
// can work out the colour expected at any point. Tests then damage chosen header fields or cut the
// file, and compare the status from Parse, the picture from VisiblePixels and the size of Bits.
// The tests on OemLogoFileTest go through Load with files in a temporary directory and look at the
// messages recorded for the user.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Writes the low byte first, as BMP files store numbers: 0x80000000 becomes 00 00 00 80. Nothing
// checks the range, so all four bytes from at onwards must already exist in b.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Colour i of the test palette: red = 16 * i, green = 255 - i, blue = i.
std::uint32_t PaletteArgb(unsigned i) { return 0xFF000000u | ((16 * i) << 16) | ((255 - i) << 8) | i; }

// A 16-colour bitmap file whose pixel (x, fileRow) has colour index (x + fileRow) % 16.
Bytes MakeBmp(std::int32_t width, std::int32_t height) {
  using namespace oem_bmp;
  // A negative height marks a top-down bitmap; only its size counts for the number of rows, so -2
  // gives 2. The most negative height cannot be negated in 32 bits, so the test that needs it
  // writes it into the header afterwards.
  std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
  // Rows are padded to a multiple of four bytes. Width 5 needs 20 bits and takes 4 bytes; width 37
  // needs 148 bits and takes 20.
  std::uint32_t stride = ((static_cast<std::uint32_t>(width) * 4 + 31) / 32) * 4;
  // Zero filled, so fields not written below, the compression among them, read as 0.
  Bytes b(kHeadersEnd + stride * rows, 0);
  Put16(b, kTypeOffset, kType);
  Put32(b, kFileSizeOffset, static_cast<std::uint32_t>(b.size()));
  Put32(b, kBitsOffsetOffset, static_cast<std::uint32_t>(kHeadersEnd));
  // The info header follows the file header directly and begins with its own size.
  Put32(b, kFileHeaderSize, static_cast<std::uint32_t>(kInfoHeaderSize));
  Put32(b, kWidthOffset, static_cast<std::uint32_t>(width));
  Put32(b, kHeightOffset, static_cast<std::uint32_t>(height));
  Put16(b, kPlanesOffset, 1);
  Put16(b, kBitCountOffset, 4);
  for (unsigned i = 0; i < kColourCount; ++i) {
    std::size_t at = kColourTableOffset + i * kColourSize;
    // Colours are stored as blue, green, red and an unused zero byte. Colour 3 is 3, 252, 48,
    // which PaletteArgb gives as 0xFF30FC03.
    b[at] = static_cast<std::uint8_t>(i);
    b[at + 1] = static_cast<std::uint8_t>(255 - i);
    b[at + 2] = static_cast<std::uint8_t>(16 * i);
  }
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x) {
      std::uint8_t index = static_cast<std::uint8_t>((x + row) % 16);
      // Two pixels share a byte, the even column in the high half. Row 1 starts with indices 1 and
      // 2, so its first byte is 0x12.
      std::uint8_t& byte = b[kHeadersEnd + row * stride + x / 2];
      byte = static_cast<std::uint8_t>(x % 2 == 0 ? (byte & 0x0F) | (index << 4) : (byte & 0xF0) | index);
    }
  }
  return b;
}

// Rows run from the top of the picture down, without padding. Coordinates are not checked, so
// callers compare width and height first.
std::uint32_t PixelAt(const OemLogoPixels& p, int x, int y) {
  return p.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
}

TEST(OemLogo, MalformedFilesAreRefusedInTheCheckOrder) {
  using namespace oem_bmp;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    OemLogoStatus expected;
  } cases[] = {
      {"empty file", [](Bytes& b) { b.clear(); }, OemLogoStatus::kNotBmp},
      {"13 bytes", [](Bytes& b) { b.resize(13); }, OemLogoStatus::kNotBmp},
      {"type BA", [](Bytes& b) { b[1] = 'A'; }, OemLogoStatus::kNotBmp},
      {"file header only", [](Bytes& b) { b.resize(kFileHeaderSize); }, OemLogoStatus::kNoInfoBlock},
      {"no first colour", [](Bytes& b) { b.resize(kFirstReadEnd - 1); }, OemLogoStatus::kNoInfoBlock},
      {"15 colours", [](Bytes& b) { b.resize(kHeadersEnd - 1); }, OemLogoStatus::kNoInfoBlock},
      {"two planes", [](Bytes& b) { Put16(b, kPlanesOffset, 2); }, OemLogoStatus::kNotOnePlane},
      {"8 bits per pixel", [](Bytes& b) { Put16(b, kBitCountOffset, 8); }, OemLogoStatus::kNotFourBits},
      {"compressed", [](Bytes& b) { Put32(b, kCompressionOffset, 2); }, OemLogoStatus::kCompressed},
      {"planes before bits", [](Bytes& b) { Put16(b, kPlanesOffset, 0); Put16(b, kBitCountOffset, 8); },
       OemLogoStatus::kNotOnePlane},
      {"bits before compression", [](Bytes& b) { Put16(b, kBitCountOffset, 1); Put32(b, kCompressionOffset, 1); },
       OemLogoStatus::kNotFourBits},
      {"headers and no pixels", [](Bytes& b) { b.resize(kHeadersEnd); }, OemLogoStatus::kLoaded},
  };
  for (const Case& c : cases) {
    // A fresh good file for each case keeps faults from adding up. Where a case spoils two fields
    // itself, the expected status shows which check comes first.
    Bytes file = MakeBmp(8, 4);
    c.spoil(file);
    COemLogo logo;
    EXPECT_EQ(logo.Parse(file), c.expected) << c.what;
    // A file that ends right after the colour table still counts as loaded: missing pixel data is
    // not a fault.
    EXPECT_EQ(logo.IsLoaded(), c.expected == OemLogoStatus::kLoaded) << c.what;
  }
}

TEST(OemLogo, BottomUpBitmapIsAnchoredAtItsLowerLeftCorner) {
  COemLogo logo;
  ASSERT_EQ(logo.Parse(MakeBmp(5, 3)), OemLogoStatus::kLoaded);
  OemLogoPixels p = logo.VisiblePixels();
  ASSERT_EQ(p.width, 5);
  ASSERT_EQ(p.height, 3);
  // A picture lower than the area sits on the area's bottom edge, so the free rows are above it.
  EXPECT_EQ(p.top, kOemLogoAreaHeight - 3);
  // The first row of the file is the bottom row of the picture.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // With three rows, y = 0 is file row 2, so the top left pixel has colour index 2.
      unsigned fileRow = static_cast<unsigned>(2 - y);
      EXPECT_EQ(PixelAt(p, x, y), PaletteArgb((static_cast<unsigned>(x) + fileRow) % 16)) << x << "," << y;
    }
  }
}

TEST(OemLogo, TopDownBitmapStartsAtTheTop) {
  COemLogo logo;
  ASSERT_EQ(logo.Parse(MakeBmp(4, -2)), OemLogoStatus::kLoaded);
  OemLogoPixels p = logo.VisiblePixels();
  ASSERT_EQ(p.height, 2);
  // A top-down picture keeps to the top edge instead, and y equals the file row: column 3 has
  // index 3 in row 0 and 4 in row 1.
  EXPECT_EQ(p.top, 0);
  EXPECT_EQ(PixelAt(p, 3, 0), PaletteArgb(3));
  EXPECT_EQ(PixelAt(p, 3, 1), PaletteArgb(4));
}

TEST(OemLogo, ALargerBitmapShowsOnlyTheAreaFromItsOrigin) {
  COemLogo logo;
  ASSERT_EQ(logo.Parse(MakeBmp(300, 200)), OemLogoStatus::kLoaded);
  OemLogoPixels p = logo.VisiblePixels();
  ASSERT_EQ(p.width, kOemLogoAreaWidth);
  ASSERT_EQ(p.height, kOemLogoAreaHeight);
  EXPECT_EQ(p.top, 0);
  // Bottom left of the area is file row 0, column 0; top right is file row 101.
  EXPECT_EQ(PixelAt(p, 0, kOemLogoAreaHeight - 1), PaletteArgb(0));
  // The area is 190 by 102 pixels, so this is its last column and file row 101: 290 % 16 = 2. File
  // rows 102 to 199 are cut off.
  EXPECT_EQ(PixelAt(p, kOemLogoAreaWidth - 1, 0), PaletteArgb((189 + 101) % 16));
}

TEST(OemLogo, HeaderNumbersNeverLeadPastTheBytesRead) {
  using namespace oem_bmp;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
    // The visible size that is expected. It follows from the header's width and height, clipped to
    // the area, even where no pixel data can be found. A negative width or a zero height gives an
    // empty picture.
    int width, height;
  } cases[] = {
      {"file size says 4 GiB", [](Bytes& b) { Put32(b, kFileSizeOffset, 0xFFFFFFFFu); }, 8, 4},
      {"file size says 1 byte", [](Bytes& b) { Put32(b, kFileSizeOffset, 1); }, 8, 4},
      {"bits offset past the end", [](Bytes& b) { Put32(b, kBitsOffsetOffset, 0xFFFFFFF0u); }, 8, 4},
      {"bits offset at the end", [](Bytes& b) { Put32(b, kBitsOffsetOffset, static_cast<std::uint32_t>(b.size())); },
       8, 4},
      {"huge picture, few bits",
       [](Bytes& b) { Put32(b, kWidthOffset, 0x7FFFFFFF); Put32(b, kHeightOffset, 0x7FFFFFFF); },
       kOemLogoAreaWidth, kOemLogoAreaHeight},
      {"most negative height", [](Bytes& b) { Put32(b, kHeightOffset, 0x80000000u); }, 8, kOemLogoAreaHeight},
      {"negative width", [](Bytes& b) { Put32(b, kWidthOffset, 0xFFFFFFF8u); }, 0, 0},
      {"zero height", [](Bytes& b) { Put32(b, kHeightOffset, 0); }, 0, 0},
  };
  // These headers are all accepted by Parse, so the limits have to hold later. In the huge picture
  // a row would have 0x7FFFFFFF * 4 bits, which does not fit in 32 bits.
  for (const Case& c : cases) {
    Bytes file = MakeBmp(8, 4);
    c.spoil(file);
    COemLogo logo;
    ASSERT_EQ(logo.Parse(file), OemLogoStatus::kLoaded) << c.what;
    // The bits kept must come from the bytes really present, whatever size the header claims.
    EXPECT_LE(logo.Bits().size(), file.size()) << c.what;
    OemLogoPixels p = logo.VisiblePixels();
    EXPECT_EQ(p.width, c.width) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
    EXPECT_EQ(p.argb.size(), static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height)) << c.what;
  }
}

TEST(OemLogo, PixelsWithoutBitsStayTransparent) {
  Bytes file = MakeBmp(8, 4);
  // Eight pixels of four bits fill exactly one 4-byte row, so this removes file row 3 and nothing
  // else.
  file.resize(file.size() - 4);  // the top row (last in the file) is missing
  COemLogo logo;
  ASSERT_EQ(logo.Parse(file), OemLogoStatus::kLoaded);
  OemLogoPixels p = logo.VisiblePixels();
  for (int x = 0; x < 8; ++x) {
    // Zero cannot be a palette colour here, since PaletteArgb sets full alpha even for index 0. It
    // therefore marks a pixel that had no data.
    EXPECT_EQ(PixelAt(p, x, 0), 0u) << x;
    EXPECT_NE(PixelAt(p, x, 1), 0u) << x;
  }
}

// Random damage to a good file: nothing may crash or read outside the buffers
// (the sanitizer build checks the reads), and the results stay consistent.
TEST(OemLogo, SurvivesDeterministicRandomDamage) {
  // An odd width leaves half a byte and a padding byte at the end of each row.
  const Bytes good = MakeBmp(37, 21);
  // The fixed seed lets a failing round be repeated with the same build.
  std::mt19937 random(20240611u);
  for (int round = 0; round < 4000; ++round) {
    Bytes file = good;
    int damage = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < damage; ++i) {
      switch (random() % 4) {
        // The + 1 allows the full length as a result and avoids a division by zero when earlier
        // damage has emptied the file.
        case 0: file.resize(random() % (file.size() + 1)); break;
        case 1:
          if (!file.empty()) file[random() % file.size()] = static_cast<std::uint8_t>(random());
          break;
        case 2:
          // Header fields are where damage hurts most.
          if (file.size() >= oem_bmp::kHeadersEnd) {
            // Hits offsets 2, 6 and so on up to 30, thus the fields from the file size to the
            // compression.
            Put32(file, 2 + 4 * (random() % 8), static_cast<std::uint32_t>(random()));
          }
          break;
        default: file.insert(file.end(), random() % 64, static_cast<std::uint8_t>(random())); break;
      }
    }
    // Keep most rounds past the header checks so the pixel code gets exercised.
    if (round % 2 == 0 && file.size() >= oem_bmp::kHeadersEnd) {
      // Repairs only the fields that Parse refuses a file for. Width, height and the offset of the
      // bits keep their damage and reach the pixel code.
      Put16(file, oem_bmp::kTypeOffset, oem_bmp::kType);
      Put16(file, oem_bmp::kPlanesOffset, 1);
      Put16(file, oem_bmp::kBitCountOffset, 4);
      Put32(file, oem_bmp::kCompressionOffset, 0);
    }
    COemLogo logo;
    OemLogoStatus status = logo.Parse(file);
    ASSERT_EQ(logo.IsLoaded(), status == OemLogoStatus::kLoaded);
    // Called even when Parse refused the file: the limits below must hold for a logo that is not
    // loaded too.
    OemLogoPixels p = logo.VisiblePixels();
    ASSERT_LE(p.width, kOemLogoAreaWidth);
    ASSERT_LE(p.height, kOemLogoAreaHeight);
    ASSERT_GE(p.top, 0);
    ASSERT_LE(p.top + p.height, kOemLogoAreaHeight);
    ASSERT_EQ(p.argb.size(), static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    ASSERT_LE(logo.Bits().size(), file.size());
  }
}

class OemLogoFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset also settles the language: the tests that set none expect German texts.
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&messages);
  }
  void TearDown() override { TheApp().ResetForTests(); }
  // Takes the place of the dialogs, so Load can report a fault without waiting for a user.
  testing::CMessageRecorder messages;
  testing::CTempDir dir;
};

TEST_F(OemLogoFileTest, LoadShowsTheMessageOfTheFault) {
  const Bytes good = MakeBmp(8, 4);
  struct Case {
    const char* what;
    Bytes content;
    int result;
    int messageId;  // 0: no message
  } cases[] = {
      {"good", good, 1, 0},
      {"not a bitmap", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1201},
      {"cut in the colours", Bytes(good.begin(), good.begin() + 100), 0, 1202},
  };
  // The "PK" file has 15 bytes, enough for a file header, so its type is what gets it refused. The
  // BMP headers take 54 bytes and 16 colours another 64, so 100 bytes end inside the twelfth
  // colour.
  for (const Case& c : cases) {
    std::string path = dir.Write("OEM.BMP", std::string(c.content.begin(), c.content.end()));
    // The recorder keeps messages across the cases, so each case compares with the count before
    // its own Load.
    std::size_t before = messages.Shown().size();
    COemLogo logo;
    EXPECT_EQ(logo.Load(path), c.result) << c.what;
    if (c.messageId == 0) {
      EXPECT_EQ(messages.Shown().size(), before) << c.what;
    } else {
      // Has to be an ASSERT: back() below needs at least one message.
      ASSERT_EQ(messages.Shown().size(), before + 1) << c.what;
      EXPECT_EQ(messages.Shown().back().text, LoadTextFor(c.messageId, kLanguageGerman)) << c.what;
      EXPECT_EQ(messages.Shown().back().buttons, MsgButtons::kOk) << c.what;
    }
  }
}

TEST_F(OemLogoFileTest, AMissingFileIsNoLogoAndNoMessage) {
  COemLogo logo;
  // Load gives 0 for a missing file just as for a faulty one; only the absence of a message tells
  // them apart.
  EXPECT_EQ(logo.Load(dir.File("OEM.BMP")), 0);
  EXPECT_FALSE(logo.IsLoaded());
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(OemLogoFileTest, EightBitsPerPixelGivesMessage1204InEnglishToo) {
  Bytes file = MakeBmp(8, 4);
  // Changing the low byte is enough, because MakeBmp left the high byte of the bit count at 0.
  file[oem_bmp::kBitCountOffset] = 8;
  // Must come before Load, which shows its message during the call.
  TheApp().SetLanguageOffset(kLanguageEnglish);
  COemLogo logo;
  EXPECT_EQ(logo.Load(dir.Write("OEM.BMP", std::string(file.begin(), file.end()))), 0);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, "The Color Depth of the BMP-file is not correct.");
}

}  // namespace
}  // namespace tavix
