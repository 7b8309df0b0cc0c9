// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/oem_logo.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/tavix_app.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Builds the number byte by byte, so neither the host's byte order nor the alignment of p matters:
// 76 00 00 00 in hexadecimal gives 118.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads at most the cap, whatever kind of file the path names.
std::vector<std::uint8_t> ReadCapped(std::ifstream& in) {
  std::vector<std::uint8_t> data;
  std::array<char, 64 * 1024> chunk{};
  while (data.size() < oem_bmp::kMaxFileBytes && in) {
    // The last request is cut to the room left, so data never grows past the cap.
    std::size_t want = std::min(chunk.size(), oem_bmp::kMaxFileBytes - data.size());
    in.read(chunk.data(), static_cast<std::streamsize>(want));
    std::streamsize got = in.gcount();
    // A short read at the end of the file puts the stream in a failed state, yet gcount still
    // tells how many bytes arrived; they are appended before the loop condition ends the loop.
    if (got <= 0) break;
    data.insert(data.end(), chunk.begin(), chunk.begin() + got);
  }
  return data;
}

}  // namespace

int OemLogoMessageId(OemLogoStatus status) {
  switch (status) {
    case OemLogoStatus::kLoaded: return 0;
    case OemLogoStatus::kNotBmp: return text_ids::kLogoNotBmp;
    case OemLogoStatus::kNoInfoBlock: return text_ids::kLogoNoInfoBlock;
    case OemLogoStatus::kNotOnePlane: return text_ids::kLogoPlanes;
    case OemLogoStatus::kNotFourBits: return text_ids::kLogoBitsPerPixel;
    case OemLogoStatus::kCompressed: return text_ids::kLogoCompressed;
  }
  return 0;
}

int COemLogo::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return 0;
  std::vector<std::uint8_t> data = ReadCapped(in);
  OemLogoStatus status = Parse(data);
  if (status != OemLogoStatus::kLoaded) {
    TheApp().MessageBoxId(OemLogoMessageId(status), MsgButtons::kOk);
    return 0;
  }
  return 1;
}

OemLogoStatus COemLogo::Parse(std::span<const std::uint8_t> file) {
  using namespace oem_bmp;
  // Reset before any check, so a failed Parse also drops a logo loaded earlier. The header copies
  // keep their old bytes, so Width and Height describe a loaded logo only while loaded_ is true.
  loaded_ = false;
  bits_.clear();
  if (file.size() < kFileHeaderSize || Le16(file.data() + kTypeOffset) != kType) return OemLogoStatus::kNotBmp;
  // The headers end at byte 118 (14 + 40 + 16 * 4). Past this check, the fixed offsets and the
  // three copies below stay inside the file.
  if (file.size() < kHeadersEnd) return OemLogoStatus::kNoInfoBlock;
  const std::uint8_t* p = file.data();
  if (Le16(p + kPlanesOffset) != 1) return OemLogoStatus::kNotOnePlane;
  if (Le16(p + kBitCountOffset) != 4) return OemLogoStatus::kNotFourBits;
  if (Le32(p + kCompressionOffset) != 0) return OemLogoStatus::kCompressed;

  std::memcpy(fileHeader_.data(), p, kFileHeaderSize);
  std::memcpy(infoHeader_.data(), p + kFileHeaderSize, kInfoHeaderSize);
  std::memcpy(colours_.data(), p + kColourTableOffset, colours_.size());
  // The header's file size is the size of the pixel buffer; only the bytes the file
  // really holds from the bits offset on are taken.
  std::uint64_t declared = Le32(p + kFileSizeOffset);
  std::uint64_t start = Le32(p + kBitsOffsetOffset);
  // A bits offset at or past the end leaves bits_ empty, but the logo still counts as loaded; its
  // pixels then come out transparent.
  if (start < file.size()) {
    std::uint64_t available = file.size() - start;
    // With 1000 bytes declared, a file of 600 bytes and bits from offset 118, the smaller value
    // 482 is taken.
    std::size_t count = static_cast<std::size_t>(std::min(declared, available));
    bits_.assign(file.begin() + static_cast<std::ptrdiff_t>(start),
                 file.begin() + static_cast<std::ptrdiff_t>(start + count));
  }
  loaded_ = true;
  return OemLogoStatus::kLoaded;
}

std::int32_t COemLogo::Width() const {
  // The offset constants count from the start of the file, while infoHeader_ begins at file byte
  // 14, so the width lies at 18 - 14 = 4.
  return static_cast<std::int32_t>(Le32(infoHeader_.data() + (oem_bmp::kWidthOffset - oem_bmp::kFileHeaderSize)));
}

std::int32_t COemLogo::Height() const {
  return static_cast<std::int32_t>(Le32(infoHeader_.data() + (oem_bmp::kHeightOffset - oem_bmp::kFileHeaderSize)));
}

// The table stores blue first: the bytes 10 20 30 00 become 0xFF302010. The fourth byte is ignored
// and alpha is set to opaque. The index must be below 16; VisiblePixels passes four bits, which
// cannot exceed that.
std::uint32_t COemLogo::ColourOf(unsigned index) const {
  const std::uint8_t* c = colours_.data() + index * oem_bmp::kColourSize;
  return 0xFF000000u | (static_cast<std::uint32_t>(c[2]) << 16) | (static_cast<std::uint32_t>(c[1]) << 8) | c[0];
}

OemLogoPixels COemLogo::VisiblePixels() const {
  OemLogoPixels out;
  if (!loaded_) return out;
  // Held in 64 bits so that negating the lowest 32-bit height cannot overflow.
  std::int64_t width = Width();
  std::int64_t height = Height();
  bool bottomUp = height > 0;
  std::int64_t rows = bottomUp ? height : -height;
  if (width <= 0 || rows <= 0) return out;
  out.width = static_cast<int>(std::min<std::int64_t>(width, kOemLogoAreaWidth));
  out.height = static_cast<int>(std::min<std::int64_t>(rows, kOemLogoAreaHeight));
  // A bottom-up bitmap is anchored at the area's lower edge, as its origin is.
  out.top = bottomUp ? kOemLogoAreaHeight - out.height : 0;
  // Zero is fully transparent, so a pixel the loop skips needs no further handling.
  out.argb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  // Four bits per pixel, rows padded to whole 32-bit words.
  std::uint64_t stride = ((static_cast<std::uint64_t>(width) * 4 + 31) / 32) * 4;
  // The stride comes from the full bitmap width, not the clipped one: 200 pixels take 100 bytes
  // per row even though only 190 are drawn.
  for (int y = 0; y < out.height; ++y) {
    // File rows run from the origin: row 0 is the bottom row of a bottom-up bitmap.
    std::uint64_t fileRow = bottomUp ? static_cast<std::uint64_t>(out.height - 1 - y) : static_cast<std::uint64_t>(y);
    for (int x = 0; x < out.width; ++x) {
      std::uint64_t at = fileRow * stride + static_cast<std::uint64_t>(x) / 2;
      // A file cut short may end in the middle of the picture; pixels beyond its last byte keep
      // their transparent value.
      if (at >= bits_.size()) continue;
      std::uint8_t byte = bits_[static_cast<std::size_t>(at)];
      // The high half of a byte is the left pixel: 0x3A gives colour 3 at an even x and colour 10
      // at the odd x after it.
      unsigned index = (x % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
      out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] = ColourOf(index);
    }
  }
  return out;
}

}  // namespace tavix
