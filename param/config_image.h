// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One 4096-byte configuration copy of an adapter as the program holds it, and the rule
// that tells which of the two copies in the device is the current one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cable/config_layout.h"

namespace tavix {

class CConfigImage {
 public:
  static constexpr std::size_t kSize = config::kCopySize;
  static constexpr std::size_t kBlockSize = config::kBlockSize;
  using Block = std::array<std::uint8_t, kBlockSize>;

  // All bytes 0xFF, as erased memory reads.
  CConfigImage();
  // The first 4096 bytes of `bytes`; a shorter span leaves the rest 0xFF.
  explicit CConfigImage(std::span<const std::uint8_t> bytes);

  void Fill(std::uint8_t value);

  std::span<std::uint8_t, kSize> Bytes() { return bytes_; }
  std::span<const std::uint8_t, kSize> Bytes() const { return bytes_; }
  // The byte at offset; 0 past the end (a write there is dropped).
  std::uint8_t Byte(std::size_t offset) const;
  void SetByte(std::size_t offset, std::uint8_t value);
  // 16-bit values, low byte first; 0 when the word does not fit.
  std::uint16_t Word(std::size_t offset) const;
  void SetWord(std::size_t offset, std::uint16_t value);
  // A field of the layout; empty when it does not fit in the copy.
  std::span<std::uint8_t> Field(std::size_t offset, std::size_t width);
  std::span<const std::uint8_t> Field(std::size_t offset, std::size_t width) const;

  // The 128-byte block at offset (rounded down to a block boundary).
  std::span<std::uint8_t, kBlockSize> BlockAt(std::size_t offset);
  // The block as the loader's write command takes it: every byte XORed with the
  // scrambling key.
  Block ScrambledBlock(std::size_t offset) const;

  std::uint16_t CopyCounter() const { return Word(config::kCopyCounter); }
  std::uint8_t HardwareType() const { return Byte(config::kHardwareType); }
  // The configured bus rate index; values above the last list entry mean that entry.
  int BusRateIndex() const;

  // Checksums over their ranges as they are now, and whether the stored ones match.
  std::uint16_t ComputeChecksumA() const;
  std::uint16_t ComputeChecksumB() const;
  bool ChecksumsValid() const;
  // Stores both checksums for the present contents.
  void UpdateChecksums();

 private:
  std::array<std::uint8_t, kSize> bytes_;
};

// The current copy (1 or 2) by the copy counters of copy 1 (c1) and copy 2 (c2). The
// counters are compared as numbers, without wrapping: c2 = 0xFFFF and c1 = 0 is not
// "c2 + 1".
int SelectCurrentCopy(std::uint16_t c1, std::uint16_t c2);

}  // namespace tavix
