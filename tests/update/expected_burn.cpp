// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/update/expected_burn.h"

#include <cstdio>
#include <sstream>

#include "core/shared_values.h"

namespace tavix::testing {
namespace {

// Row n must hold entry n, because Region indexes by entry - 1. The rows are not sorted by
// address: entry 4 lies at 0x020000, entry 5 at 0x004000.
const SRegion kRegions[] = {
    {1, 0x000000, 0x3000},  {2, 0x003000, 0x1000},  {3, 0x007000, 0x1000},  {4, 0x020000, 0x18000},
    {5, 0x004000, 0x3000},  {6, 0x008000, 0x7000},  {7, 0x010000, 0x10000}, {8, 0x038000, 0x8000},
    {9, 0x040000, 0x18000}, {10, 0x058000, 0x18000}, {11, 0x070000, 0x10000},
};

// The stub, row by row.
const char* const kStubRows[] = {
    "CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00", "CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00",
    "CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00", "CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00",
    "CC 00 CC 00 CC 00 CC 00 EC F0 EC F1 EC F2 EC F3", "E6 F0 00 F7 E6 F1 AA 2A 50 22 A8 30 40 31 3D 01",
    "B8 20 08 02 46 F0 00 FA 3D F8 FC F3 FC F2 FC F1", "FC F0 CB 00 CC 00 CC 00 CC 00 CC 00 CC 00 CC 00",
};

// The region lengths and the 0x2E00 bytes of the RAM loader are multiples of this, so no block is
// cut short.
constexpr std::uint32_t kBlock = 128;

// Does not check the range: offset + count must not exceed the size of bytes.
Bytes Slice(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

std::string Describe(const SPeerFrame& f) {
  char text[96];
  std::snprintf(text, sizeof text, "stage %d code %02X address %06X data %zu bytes%s", static_cast<int>(f.stage),
                f.code, f.address, f.data.size(), f.sumOk ? "" : " (bad sum)");
  return text;
}

}  // namespace

// Valid for entries 1 to 11 only; the index is not checked.
const SRegion& Region(int entry) { return kRegions[entry - 1]; }

std::vector<SRegion> Regions(std::initializer_list<int> entries) {
  std::vector<SRegion> regions;
  for (int e : entries) regions.push_back(Region(e));
  return regions;
}

Bytes StubBytes() {
  Bytes stub;
  for (const char* row : kStubRows) {
    std::istringstream in(row);
    // Read into an unsigned because extraction into an 8-bit type would take single characters,
    // not hex numbers.
    unsigned value = 0;
    while (in >> std::hex >> value) stub.push_back(static_cast<std::uint8_t>(value));
  }
  return stub;
}

CFirmwareImage PatternImage(int kind, std::size_t mainSize, std::uint32_t version) {
  CFirmwareImage image(kind);
  image.MainImage().resize(mainSize);
  for (std::size_t i = 0; i < mainSize; ++i) {
    // The block term keeps blocks apart, since i * 7 alone repeats every 256 bytes. For kind 1,
    // offsets 0, 128 and 256 hold 1, 160 and 63.
    image.MainImage()[i] = static_cast<std::uint8_t>((i / kBlock) * 31 + i * 7 + static_cast<std::size_t>(kind));
  }
  image.LoaderImage().resize(0x3000);
  for (std::size_t i = 0; i < 0x3000; ++i) image.LoaderImage()[i] = static_cast<std::uint8_t>(i * 13 + 5);
  image.BootLoaderImage().assign(0x3000, 0xB1);
  image.SetVersion(version);
  return image;
}

Bytes ScrambledRamLoader(const CFirmwareImage& image, const Bytes& params) {
  Bytes loader = Slice(image.LoaderImage(), 0, 0x3000);
  // The parameters go in before the XOR, so they are scrambled with the rest. After the first
  // 0x200 bytes are dropped, they start at 0x2DD8 of the result.
  std::copy(params.begin(), params.end(), loader.begin() + 0x2FD8);
  for (std::uint8_t& b : loader) b = static_cast<std::uint8_t>(b ^ shared::kScramblingKey);
  return Slice(loader, 0x200, 0x2E00);
}

std::vector<SPeerFrame> ExpectedBurnFrames(const CFirmwareImage& image, const Bytes& params,
                                           std::uint32_t ramFirst, const std::vector<SRegion>& regions) {
  std::vector<SPeerFrame> frames;
  frames.push_back({PeerStage::kBootHeld, 0x80, 0x00F61C, StubBytes(), true});
  frames.push_back({PeerStage::kBootHeld, 0x04, 0x00F61C, {}, true});
  const Bytes loader = ScrambledRamLoader(image, params);
  // 0x2E00 bytes make 92 blocks at rising addresses from ramFirst.
  for (std::uint32_t offset = 0; offset < 0x2E00; offset += kBlock) {
    frames.push_back({PeerStage::kBootHeld, 0x80, ramFirst + offset, Slice(loader, offset, kBlock), true});
  }
  frames.push_back({PeerStage::kBootHeld, 0x04, 0x000200, {}, true});
  const std::vector<std::uint8_t>& main = image.MainImage();
  for (const SRegion& r : regions) {
    // The descriptor holds address and length, low byte first, then 16 bytes of the main image,
    // then zeros. Region 4 starts with 00 00 02 00 00 80 01 00.
    Bytes descriptor(kBlock, 0);
    for (int i = 0; i < 4; ++i) {
      descriptor[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r.address >> (8 * i));
      descriptor[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(r.length >> (8 * i));
    }
    // Needs a main image of at least 0x40000 bytes, whichever regions are asked for.
    std::copy(main.begin() + 0x3FFF0, main.begin() + 0x40000, descriptor.begin() + 8);
    frames.push_back({PeerStage::kFlashReady, 0x02, 0x010000, descriptor, true});
    for (std::uint32_t a = r.address; a < r.address + r.length; a += kBlock) {
      frames.push_back({PeerStage::kFlashReady, 0x01, a, Slice(main, a, kBlock), true});
    }
  }
  return frames;
}

std::string CompareFrames(const std::vector<SPeerFrame>& got, const std::vector<SPeerFrame>& expected) {
  for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
    const SPeerFrame& g = got[i];
    const SPeerFrame& e = expected[i];
    if (g.stage != e.stage || g.code != e.code || g.address != e.address || g.data != e.data || !g.sumOk) {
      // The note on differing data appears only for equal sizes; unequal sizes already show in the
      // two descriptions.
      return "frame " + std::to_string(i) + ": got " + Describe(g) + ", expected " + Describe(e) +
             (g.data != e.data && g.data.size() == e.data.size() ? " (data differs)" : "");
    }
  }
  // Reached only when the common part is equal, so one list is a prefix of the other.
  if (got.size() != expected.size()) {
    return "got " + std::to_string(got.size()) + " frames, expected " + std::to_string(expected.size()) +
           (got.size() > expected.size() ? "; first extra: " + Describe(got[expected.size()]) : "");
  }
  return "";
}

}  // namespace tavix::testing
