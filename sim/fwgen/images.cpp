// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of the generated main images, boot loaders and RAM loaders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/shared_values.h"
#include "sim/fwgen/fwgen.h"
#include "sim/fwgen/pattern.h"

namespace tavix::fwgen {
namespace {

constexpr std::uint8_t kErased = 0xFF;

// Kinds 2 to 8.
constexpr std::size_t kBootRegionSize = 0x3000;
constexpr std::size_t kBlock1 = 0x3000;
constexpr std::size_t kBlock2 = 0x7000;
constexpr std::size_t kDefaultBlock = 0x9000;
constexpr std::size_t kBootTag = 0x2FF0;
constexpr std::size_t kBootIdentityAt = 0x2FF8;
constexpr std::size_t kBootIdentityEnd = 0x2FFC;
constexpr char kBootTagText[] = "BOOTLDR-";

// Kind 1: the blocks its update never writes.
struct SRange {
  std::size_t from;
  std::size_t to;  // exclusive
};
// Half-open ranges of 0x1000 bytes each; MainImage erases them for kind 1 in place of the
// configuration blocks.
constexpr SRange kKind1Skipped[] = {{0x1000, 0x2000}, {0x7000, 0x8000}, {0xF000, 0x10000}};

// RAM loader.
constexpr std::size_t kRamLoaderTag = 0x200;
constexpr char kRamLoaderTagText[] = "RAMLOADER";
constexpr std::size_t kLoaderParams = 0x2FD8;
constexpr std::size_t kLoaderParamsSize = 22;

constexpr std::size_t kImageTagSize = 16;

bool HasConfigBlocks(int kind) { return kind >= 2 && kind <= 8; }

// Nothing is checked here: the caller must keep `from + count` within the image.
void Erase(std::vector<std::uint8_t>& image, std::size_t from, std::size_t count) {
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(from), count, kErased);
}

// "FW<K> V<d.dd>" padded with blanks to 16 bytes.
void WriteImageTag(std::vector<std::uint8_t>& image, int kind, std::uint32_t version) {
  // Each digit is one hexadecimal digit of the version: kind 5 with 0x172 gives "FW5 V1.72", then
  // seven blanks. A digit above 9 would come out as another character, such as ':' for 10.
  std::string tag = "FW" + std::to_string(kind) + " V" + static_cast<char>('0' + ((version >> 8) & 0xF)) + "." +
                    static_cast<char>('0' + ((version >> 4) & 0xF)) + static_cast<char>('0' + (version & 0xF));
  tag.resize(kImageTagSize, ' ');
  std::copy(tag.begin(), tag.end(), image.end() - static_cast<std::ptrdiff_t>(kImageTagSize));
}

}  // namespace

// Empty for a kind without a boot loader file name, which callers must expect.
std::vector<std::uint8_t> BootLoaderImage(int kind, const BootIdentity& bootIdentity) {
  std::string name = BootLoaderFileName(kind);
  if (name.empty()) return {};
  std::vector<std::uint8_t> image(kBootRegionSize);
  // The file name, not the kind, picks the pattern, so kinds that share a loader file get the same
  // bytes for the same identity.
  FillPattern("boot loader " + name, image);
  // The length leaves out the terminating zero. The eight characters end at 0x2FF8, exactly where
  // the identity starts.
  std::memcpy(image.data() + kBootTag, kBootTagText, std::strlen(kBootTagText));
  std::copy(bootIdentity.begin(), bootIdentity.end(), image.begin() + kBootIdentityAt);
  Erase(image, kBootIdentityEnd, kBootRegionSize - kBootIdentityEnd);
  return image;
}

std::vector<std::uint8_t> RamLoaderImage(int kind) {
  std::string name = RamLoaderFileName(kind);
  if (name.empty()) return {};
  std::vector<std::uint8_t> image(kLoaderFileSize);
  FillPattern("RAM loader " + name, image);
  std::memcpy(image.data() + kRamLoaderTag, kRamLoaderTagText, std::strlen(kRamLoaderTagText));
  // Clears the 22 parameter bytes from 0x2FD8 to 0x2FED; this has to follow the pattern, which
  // covers the whole file.
  std::fill_n(image.begin() + kLoaderParams, kLoaderParamsSize, 0);
  return image;
}

std::vector<std::uint8_t> MainImage(int kind, std::uint32_t version, const BootIdentity& bootIdentity) {
  std::size_t size = FlashSize(kind);
  // A flash size of 0 stands for a kind without a main image, including numbers out of range.
  if (size == 0) return {};
  std::vector<std::uint8_t> image(size);
  char label[48];
  // Kind and version are both in the label, so two versions of one kind differ throughout the
  // pattern and not just in their tag.
  std::snprintf(label, sizeof label, "main image %d %03X", kind, static_cast<unsigned>(version));
  FillPattern(label, image);

  if (HasConfigBlocks(kind)) {
    std::vector<std::uint8_t> boot = BootLoaderImage(kind, bootIdentity);
    // The same bytes as the separate boot loader file fill the start of the flash, so image and
    // file agree for one kind and identity.
    std::copy(boot.begin(), boot.end(), image.begin());
    Erase(image, kBlock1, kConfigBlockSize);
    Erase(image, kBlock2, kConfigBlockSize);
    std::array<std::uint8_t, kConfigBlockSize> block = DefaultConfigBlock();
    for (std::size_t i = 0; i < block.size(); ++i) {
      // The default block is stored XORed with the shared key; the same XOR on the flash bytes
      // gives it back.
      image[kDefaultBlock + i] = static_cast<std::uint8_t>(block[i] ^ shared::kScramblingKey);
    }
  } else {
    for (const SRange& range : kKind1Skipped) Erase(image, range.from, range.to - range.from);
  }
  // Takes the last 16 bytes of the flash, so it must come after the pattern fill.
  WriteImageTag(image, kind, version);
  return image;
}

}  // namespace tavix::fwgen
