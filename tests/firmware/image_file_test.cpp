// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/shared_values.h"
#include "firmware/image_file.h"
#include "sim/fwgen/fwgen.h"
#include "tests/firmware/firmware_folder.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks how a firmware image file turns into a buffer in memory. The rules for buffer size and
// check value are tried alone first; the fixture tests then write files, read them and compare the
// result code and the buffer. A file is the image followed by a four-byte trailer with its check
// value, plain or masked. The fixture's Read also parses readable files of up to 0x200000 bytes
// from memory, which holds both ways of loading to the same outcome. A failed load must leave the
// buffer empty.
TEST(ImageBufferSize, RoundsDownToBlocksAddsOneAndKeepsHalfAMegabyte) {
  struct SCase {
    std::size_t imageLength;
    std::size_t bufferSize;
  };
  // Blocks are 0x80 bytes, and a length that is already a multiple still gets one more. 0x8007F
  // rounds down to 0x80000 and becomes 0x80080, and 0x80080 becomes 0x80100. 0x7FF7F would give
  // 0x7FF80 and is lifted to the minimum of 0x80000.
  const SCase cases[] = {
      {0, 0x80000},       {3, 0x80000},       {256, 0x80000},     {0x7FF7F, 0x80000},
      {0x7FF80, 0x80000}, {0x7FFFF, 0x80000}, {0x80000, 0x80080}, {0x8007F, 0x80080},
      {0x80080, 0x80100}, {0xFFFFF, 0x100000},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(ImageBufferSize(c.imageLength), c.bufferSize) << "image of " << c.imageLength << " bytes";
  }
}

TEST(ImageCheckValue, IsLengthPlusUnsignedByteSum) {
  // Three bytes plus their sum of 6 make 9.
  EXPECT_EQ(ImageCheckValue(Bytes{0x01, 0x02, 0x03}), 9u);
  EXPECT_EQ(ImageCheckValue(Bytes{}), 0u);
  // Both bytes have the top bit set. Summed as signed characters they would count as -1 and -128
  // and give another value.
  EXPECT_EQ(ImageCheckValue(Bytes{0xFF, 0x80}), 2u + 0xFF + 0x80);
}

// The buffer lives as long as one test, so a test with several reads puts the three marker bytes
// back before each one; otherwise an empty buffer could be left over from the read before.
class ImageFileTest : public ::testing::Test {
 protected:
  // Every file that can be read is parsed from memory too: both ways must give the same
  // result and the same buffer.
  EImageRead Read(const std::string& name, std::uint8_t fill = 0xFF) {
    const EImageRead result = ReadImageFile(folder_.File(name), fill, &buffer_);
    if (std::optional<Bytes> bytes = ReadableBytes(folder_.File(name))) {
      // Starts with marker bytes too, so a parser that fails without clearing its output differs
      // from the empty buffer_.
      Bytes parsed{1, 2, 3};
      EXPECT_EQ(ParseImageFile(*bytes, fill, &parsed), result) << name << " from memory";
      EXPECT_TRUE(parsed == buffer_) << name << " from memory";
    }
    return result;
  }
  // Returns nothing for a file that the comparison from memory should skip: not a regular file,
  // too large, or not open to this user.
  static std::optional<Bytes> ReadableBytes(const std::string& path) {
    std::error_code error;
    // The type is asked first, because opening a FIFO here would wait for a writer. The overloads
    // with an error code do not throw for a missing file.
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > 0x200000) {
      return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  testing::CFirmwareFolder folder_;
  Bytes buffer_{1, 2, 3};  // anything a failed read must not leave behind
};

TEST_F(ImageFileTest, ThreeBytesWithTheirCheckValueLoadIntoAFilledBuffer) {
  // The trailer is stored low byte first: 09 00 00 00 is the check value 9.
  folder_.WriteBytes("a.up2", Bytes{0x01, 0x02, 0x03, 0x09, 0x00, 0x00, 0x00});
  // Two fill values show that the rest of the buffer follows the argument and not a fixed 0xFF.
  for (std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0xA6}}) {
    ASSERT_EQ(Read("a.up2", fill), EImageRead::kOk);
    ASSERT_EQ(buffer_.size(), 0x80000u);
    EXPECT_EQ(Bytes(buffer_.begin(), buffer_.begin() + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(buffer_[3], fill);
    EXPECT_EQ(buffer_.back(), fill);
  }
}

TEST_F(ImageFileTest, AnImageOfHalfAMegabyteGetsOneBlockOfFill) {
  Bytes image(0x80000, 0x11);
  folder_.WriteImage("big.upt", image);
  ASSERT_EQ(Read("big.upt"), EImageRead::kOk);
  ASSERT_EQ(buffer_.size(), 0x80080u);
  EXPECT_EQ(buffer_[0x7FFFF], 0x11);
  // The image's check value is 0x80000 + 0x80000 * 0x11 = 0x900000, so a plain trailer left in the
  // buffer would show as 0x00 here and not as the fill.
  EXPECT_EQ(buffer_[0x80000], 0xFF);
}

TEST_F(ImageFileTest, PlainAndMaskedTrailersPassAndAnyChangeFails) {
  Bytes image = fwgen::RamLoaderImage(2);
  Bytes plain = fwgen::WithTrailer(image, false);
  Bytes masked = fwgen::WithTrailer(image, true);
  // Takes the bytes by value, so the good file stays as it is for the next case. The addition
  // wraps within a byte, and a delta of 1 or 0x80 still changes the sum.
  auto changed = [](Bytes bytes, std::size_t at, std::uint8_t delta) {
    bytes[at] = static_cast<std::uint8_t>(bytes[at] + delta);
    return bytes;
  };
  Bytes otherMask = plain;
  // Differs from the right mask in a single bit, so a near miss has to be refused as well.
  std::uint32_t wrongMask = shared::kFirmwareTrailerMask ^ 0x00010000u;
  for (std::size_t i = 0; i < 4; ++i) otherMask[image.size() + i] ^= static_cast<std::uint8_t>(wrongMask >> (8 * i));

  struct SCase {
    const char* what;
    Bytes file;
    EImageRead expected;
  };
  // The last case drops five bytes, the trailer and one image byte, so the last four bytes that
  // remain of the image are taken for the trailer.
  const SCase cases[] = {
      {"plain trailer", plain, EImageRead::kOk},
      {"masked trailer", masked, EImageRead::kOk},
      {"one image byte changed, plain", changed(plain, 0x100, 1), EImageRead::kBadTrailer},
      {"one image byte changed, masked", changed(masked, 0x2FFF, 0x80), EImageRead::kBadTrailer},
      {"trailer byte changed", changed(plain, image.size() + 3, 1), EImageRead::kBadTrailer},
      {"trailer masked with another value", otherMask, EImageRead::kBadTrailer},
      {"last image byte cut off", Bytes(plain.begin(), plain.end() - 5), EImageRead::kBadTrailer},
  };
  for (const SCase& c : cases) {
    folder_.WriteBytes("x.upm", c.file);
    buffer_ = {1, 2, 3};
    EXPECT_EQ(Read("x.upm"), c.expected) << c.what;
    if (c.expected != EImageRead::kOk) {
      EXPECT_TRUE(buffer_.empty()) << c.what;
    }
  }
}

TEST_F(ImageFileTest, ShortFilesAreRefused) {
  // Lengths 0 to 3 cannot hold the four-byte trailer.
  for (std::size_t length = 0; length < 4; ++length) {
    folder_.WriteBytes("short.up2", Bytes(length, 0));
    buffer_ = {1, 2, 3};
    EXPECT_EQ(Read("short.up2"), EImageRead::kTooShort) << length << " bytes";
    EXPECT_TRUE(buffer_.empty());
  }
  // Only a trailer: an empty image whose check value is 0.
  folder_.WriteBytes("empty.up2", Bytes(4, 0));
  EXPECT_EQ(Read("empty.up2"), EImageRead::kOk);
}

TEST_F(ImageFileTest, FilesThatCannotBeReadAreRefusedWithoutWaiting) {
  std::filesystem::create_directory(folder_.File("folder.up2"));
  // A plain open of a FIFO for reading blocks until someone writes, so a reader without a guard
  // would hang the test here.
  ASSERT_EQ(::mkfifo(folder_.File("fifo.up2").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder_.File("nowhere"), folder_.File("dangling.up2"));
  for (const char* name : {"missing.up2", "folder.up2", "fifo.up2", "dangling.up2"}) {
    buffer_ = {1, 2, 3};
    EXPECT_EQ(Read(name), EImageRead::kCannotOpen) << name;
    EXPECT_TRUE(buffer_.empty()) << name;
  }
}

TEST_F(ImageFileTest, AFileWithoutReadPermissionIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  folder_.WriteImage("secret.up2", Bytes(16, 0x42));
  ASSERT_EQ(::chmod(folder_.File("secret.up2").c_str(), 0), 0);
  // The comparison from memory is skipped, since the test cannot open the file either.
  EXPECT_EQ(Read("secret.up2"), EImageRead::kCannotOpen);
}

TEST_F(ImageFileTest, AFileLargerThanAnyFlashIsRefusedUnread) {
  folder_.WriteBytes("huge.up7", Bytes{});
  // Without the four trailer bytes this leaves an image one byte longer than 0x1000000.
  std::filesystem::resize_file(folder_.File("huge.up7"), 0x1000000 + 5);  // sparse: costs no disk
  EXPECT_EQ(Read("huge.up7"), EImageRead::kTooLarge);
  EXPECT_TRUE(buffer_.empty());
  buffer_ = {1, 2, 3};
  // Parsed directly, because Read leaves files above 0x200000 bytes out of its comparison from
  // memory.
  EXPECT_EQ(ParseImageFile(Bytes(0x1000000 + 5), 0xFF, &buffer_), EImageRead::kTooLarge);
  EXPECT_TRUE(buffer_.empty());
}

}  // namespace
}  // namespace tavix
