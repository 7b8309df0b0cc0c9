// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The optional logo of the about box: a 16-colour, uncompressed bitmap file
// (OEM.BMP beside the program). The file comes from outside, so every offset and
// size in it is checked against the bytes really read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavix {

// Layout of the parts of the file the logo uses (offsets from the file's start).
namespace oem_bmp {
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kColourCount = 16;
inline constexpr std::size_t kColourSize = 4;  // blue, green, red, unused
inline constexpr std::size_t kTypeOffset = 0;
inline constexpr std::size_t kFileSizeOffset = 2;
inline constexpr std::size_t kBitsOffsetOffset = 10;
inline constexpr std::size_t kWidthOffset = 18;
inline constexpr std::size_t kHeightOffset = 22;
inline constexpr std::size_t kPlanesOffset = 26;
inline constexpr std::size_t kBitCountOffset = 28;
inline constexpr std::size_t kCompressionOffset = 30;
inline constexpr std::size_t kColourTableOffset = kFileHeaderSize + kInfoHeaderSize;
// The first colour is read together with the information header, the other 15 after it.
inline constexpr std::size_t kFirstReadEnd = kFileHeaderSize + kInfoHeaderSize + kColourSize;
inline constexpr std::size_t kHeadersEnd = kColourTableOffset + kColourCount * kColourSize;
inline constexpr std::uint16_t kType = 0x4D42;  // "BM"
// More than any logo needs; a larger file is read only this far.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;
}  // namespace oem_bmp

// The area of the about box the logo is drawn into, in pixels.
inline constexpr int kOemLogoAreaWidth = 190;
inline constexpr int kOemLogoAreaHeight = 102;

enum class OemLogoStatus {
  kLoaded,
  kNotBmp,          // message 1201
  kNoInfoBlock,     // message 1202
  kNotOnePlane,     // message 1203
  kNotFourBits,     // message 1204
  kCompressed,      // message 1205
};

// The part of the logo that is drawn: rows top to bottom, each pixel 0xAARRGGBB;
// alpha 0 where the file holds no bits for a pixel.
struct OemLogoPixels {
  int width = 0;
  int height = 0;
  int top = 0;  // first row of the drawing area that the pixels cover
  std::vector<std::uint32_t> argb;
};

class COemLogo {
 public:
  // 1 when the logo is loaded. A file that cannot be opened gives 0 without a
  // message; a malformed one shows message 1201 to 1205 and gives 0.
  int Load(const std::string& path);
  // The same checks on bytes already read, without a message.
  OemLogoStatus Parse(std::span<const std::uint8_t> file);

  bool IsLoaded() const { return loaded_; }
  std::int32_t Width() const;
  std::int32_t Height() const;  // negative for a top-down bitmap
  std::span<const std::uint8_t> Bits() const { return bits_; }

  // What the about box draws: at most 190 x 102 pixels starting at the bitmap's
  // origin (its lower left corner for the usual bottom-up bitmap).
  OemLogoPixels VisiblePixels() const;

 private:
  std::uint32_t ColourOf(unsigned index) const;
  std::array<std::uint8_t, oem_bmp::kFileHeaderSize> fileHeader_{};
  std::array<std::uint8_t, oem_bmp::kInfoHeaderSize> infoHeader_{};
  std::array<std::uint8_t, oem_bmp::kColourCount * oem_bmp::kColourSize> colours_{};
  std::vector<std::uint8_t> bits_;
  bool loaded_ = false;
};

// The text id of the message for a status, 0 for kLoaded.
int OemLogoMessageId(OemLogoStatus status);

}  // namespace tavix
