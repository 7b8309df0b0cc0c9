// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/config_image.h"

#include <algorithm>

#include "core/shared_values.h"
#include "cable/config_checksum.h"

namespace tavix {

CConfigImage::CConfigImage() { bytes_.fill(0xFF); }

CConfigImage::CConfigImage(std::span<const std::uint8_t> bytes) : CConfigImage() {
  std::copy_n(bytes.begin(), std::min(bytes.size(), kSize), bytes_.begin());
}

void CConfigImage::Fill(std::uint8_t value) { bytes_.fill(value); }

std::uint8_t CConfigImage::Byte(std::size_t offset) const { return offset < kSize ? bytes_[offset] : 0; }

void CConfigImage::SetByte(std::size_t offset, std::uint8_t value) {
  if (offset < kSize) bytes_[offset] = value;
}

std::uint16_t CConfigImage::Word(std::size_t offset) const {
  // The last usable word offset is 4094, because offset + 1 has to stay inside the array.
  if (offset >= kSize - 1) return 0;
  return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

void CConfigImage::SetWord(std::size_t offset, std::uint16_t value) {
  if (offset >= kSize - 1) return;
  bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
  bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::span<std::uint8_t> CConfigImage::Field(std::size_t offset, std::size_t width) {
  // Subtracting from kSize instead of adding offset and width means a huge width cannot wrap
  // around and pass the test.
  if (offset > kSize || width > kSize - offset) return {};
  return std::span<std::uint8_t>(bytes_).subspan(offset, width);
}

std::span<const std::uint8_t> CConfigImage::Field(std::size_t offset, std::size_t width) const {
  if (offset > kSize || width > kSize - offset) return {};
  return std::span<const std::uint8_t>(bytes_).subspan(offset, width);
}

std::span<std::uint8_t, CConfigImage::kBlockSize> CConfigImage::BlockAt(std::size_t offset) {
  // Integer division drops the remainder: offset 0x1F0 gives 3 * 128 = 0x180. An offset past the
  // end is clamped first and yields the last block, at 0xF80.
  const std::size_t start = std::min(offset, kSize - 1) / kBlockSize * kBlockSize;
  return std::span<std::uint8_t>(bytes_).subspan(start).first<kBlockSize>();
}

CConfigImage::Block CConfigImage::ScrambledBlock(std::size_t offset) const {
  const std::size_t start = std::min(offset, kSize - 1) / kBlockSize * kBlockSize;
  Block block{};
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    block[i] = static_cast<std::uint8_t>(bytes_[start + i] ^ shared::kScramblingKey);
  }
  return block;
}

int CConfigImage::BusRateIndex() const {
  return std::min<int>(Byte(config::kBusRateIndex), config::kHighestBusRateIndex);
}

std::uint16_t CConfigImage::ComputeChecksumA() const {
  return ConfigChecksum(Field(config::kChecksumAStart, config::kChecksumA - config::kChecksumAStart));
}

std::uint16_t CConfigImage::ComputeChecksumB() const {
  return ConfigChecksum(Field(config::kChecksumBStart, config::kChecksumB - config::kChecksumBStart));
}

bool CConfigImage::ChecksumsValid() const {
  return Word(config::kChecksumA) == ComputeChecksumA() && Word(config::kChecksumB) == ComputeChecksumB();
}

// Each checksum is stored outside both guarded ranges, so storing A does not change B.
void CConfigImage::UpdateChecksums() {
  SetWord(config::kChecksumA, ComputeChecksumA());
  SetWord(config::kChecksumB, ComputeChecksumB());
}

int SelectCurrentCopy(std::uint16_t c1, std::uint16_t c2) {
  const unsigned first = c1;
  const unsigned second = c2;
  // Widened to unsigned, 0xFFFF + 1 is 0x10000, which no counter equals. Equal counters choose
  // copy 1.
  if (first == second + 1 || first == second) return 1;
  if (first < second) return 2;
  // The first counter is ahead by more than one: it only wins when neither counter
  // looks like one that has just wrapped.
  if (c1 == 0xFFFF || c2 == 0) return 2;
  return 1;
}

}  // namespace tavix
