// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/config_blocks.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/shared_values.h"
#include "firmware/firmware_layout.h"
#include "cable/kind_profiles.h"
#include "cable/config_checksum.h"
#include "cable/config_layout.h"

namespace tavix {
namespace {

using Block = std::span<std::uint8_t, fwlayout::kConfigBlockSize>;

constexpr std::uint16_t kBlock1Number = 1;
constexpr std::uint16_t kBlock2Number = 2;

// The adapters whose copies carry the device marker (hardware types 0xFE and 0xEF).
bool KindHasDeviceMarker(int kind) { return ProfileOf(kind).deviceMarker; }

// Least significant byte first: 0x1234 is stored as 34 12.
void PutWord(Block block, std::size_t offset, std::uint16_t value) {
  block[offset] = static_cast<std::uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// XOR with a fixed key undoes itself, so the same call unscrambles the default block and scrambles
// the results.
void Scramble(Block block) {
  for (std::uint8_t& b : block) b ^= shared::kScramblingKey;
}

// Each sum covers the bytes from its start offset up to its own field, so it never includes
// itself. Call it on an unscrambled block, after the last field has changed.
void WriteChecksums(Block block) {
  PutWord(block, config::kChecksumA,
          ConfigChecksum(block.subspan(config::kChecksumAStart, config::kChecksumA - config::kChecksumAStart)));
  PutWord(block, config::kChecksumB,
          ConfigChecksum(block.subspan(config::kChecksumBStart, config::kChecksumB - config::kChecksumBStart)));
}

// Twelve digits DDMMYYYYhhmm; values out of their range are clamped so the field
// never grows past its width.
void WriteBuildTime(Block block, const SBuildTime& when) {
  auto clamp = [](int v, int low, int high) { return std::clamp(v, low, high); };
  // One byte more than the field, for the terminator that snprintf adds; the copy below leaves it
  // out.
  char text[config::kBuildDateSize + 1];
  std::snprintf(text, sizeof text, "%02d%02d%04d%02d%02d", clamp(when.day, 0, 99), clamp(when.month, 0, 99),
                clamp(when.year, 0, 9999), clamp(when.hour, 0, 99), clamp(when.minute, 0, 99));
  std::copy_n(text, config::kBuildDateSize, block.begin() + config::kBuildDate);
}

// The four hexadecimal nibbles of the version, most significant first, each as '0' + nibble.
void WriteVersionDigits(Block block, std::size_t offset, std::uint32_t version) {
  // Version 0x0123 is shifted by 12, 8, 4 and 0 and gives "0123". A nibble above 9 does not become
  // a letter: 0xA is stored as ':'.
  for (std::size_t i = 0; i < config::kVersionDigitsSize; ++i) {
    unsigned shift = static_cast<unsigned>((config::kVersionDigitsSize - 1 - i) * 4);
    block[offset + i] = static_cast<std::uint8_t>('0' + ((version >> shift) & 0xF));
  }
}

// Takes the bytes as they are, so `current` must be unscrambled already. It has no bounds check of
// its own; the caller tests the size first.
void CarryOver(Block block, std::span<const std::uint8_t> current) {
  auto copy = [&](std::size_t offset, std::size_t count) {
    std::copy_n(current.begin() + static_cast<std::ptrdiff_t>(offset), count, block.begin() + offset);
  };
  copy(config::kDeviceSettingsWords, config::kDeviceSettingsWordsSize);
  copy(config::kFactoryMarker, 1);
  copy(config::kDeviceOption, 1);
  copy(config::kDeviceOptions, config::kDeviceOptionsSize);
}

}  // namespace

SBuildTime LocalBuildTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts months from 0 and years from 1900.
  return SBuildTime{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min};
}

bool BuildConfigBlocks(std::vector<std::uint8_t>& mainImage, int kind, std::uint32_t version,
                       std::span<const std::uint8_t> currentConfig, const SBuildTime& when) {
  using namespace fwlayout;
  // The default block lies above both target blocks, so this one test covers all three, and it
  // comes before the first write.
  if (mainImage.size() < kDefaultConfigBlock + kConfigBlockSize) return false;
  Block block1(mainImage.data() + kConfigBlock1, kConfigBlockSize);
  Block block2(mainImage.data() + kConfigBlock2, kConfigBlockSize);

  std::copy_n(mainImage.begin() + kDefaultConfigBlock, kConfigBlockSize, block1.begin());
  Scramble(block1);

  if (KindHasDeviceMarker(kind)) block1[config::kDeviceMarker] = config::kDeviceMarkerSet;
  PutWord(block1, config::kCopyCounter, kBlock1Number);
  WriteBuildTime(block1, when);
  WriteVersionDigits(block1, config::kVersionDigits, version);
  WriteVersionDigits(block1, config::kVersionDigits2, version);
  block1[config::kUpdateMarker] = config::kUpdateMarkerSet;
  block1[config::kHardwareType] = HardwareTypeOfKind(kind);
  PutWord(block1, config::kLayoutMarker, config::kLayoutMarkerValue);
  if (currentConfig.size() >= config::kCopySize) CarryOver(block1, currentConfig);
  WriteChecksums(block1);

  // Block 2 takes over every field, the device's own included, and differs in its number; its
  // checksums are therefore computed again.
  std::copy(block1.begin(), block1.end(), block2.begin());
  PutWord(block2, config::kCopyCounter, kBlock2Number);
  WriteChecksums(block2);

  Scramble(block1);
  Scramble(block2);
  return true;
}

}  // namespace tavix
