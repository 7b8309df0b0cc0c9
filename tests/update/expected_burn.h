// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a burn must put on the line, written down from the device's memory map: the
// regions of each kind in the order they are written, the stub, where the RAM loader
// goes. The tests compare the frames a loader peer received with this.
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"
#include "tests/update/loader_peer.h"

namespace tavix::testing {

struct SRegion {
  int entry;
  std::uint32_t address;
  std::uint32_t length;
};

// Entries 1 to 11 of the memory map; kinds 2, 3, 7 end at entry 8.
const SRegion& Region(int entry);
// The regions in the order the flash loader gets them.
std::vector<SRegion> Regions(std::initializer_list<int> entries);

// The 128 bytes of the stub as they must go on the line.
Bytes StubBytes();

// A firmware image of `kind` with a main image of `mainSize` bytes and a 0x3000-byte RAM
// loader, both filled with patterns that differ per block, and `version`.
CFirmwareImage PatternImage(int kind, std::size_t mainSize, std::uint32_t version = 0x123);

// The RAM loader bytes 0x200..0x2FFF as the device receives them: the loader parameters
// `params` (22 bytes) at 0x2FD8, then all scrambled.
Bytes ScrambledRamLoader(const CFirmwareImage& image, const Bytes& params);

// The frames a successful burn sends: stub, stub start, RAM loader blocks from
// `ramFirst`, RAM loader start, then each region's section start and blocks.
std::vector<SPeerFrame> ExpectedBurnFrames(const CFirmwareImage& image, const Bytes& params,
                                           std::uint32_t ramFirst, const std::vector<SRegion>& regions);

// "" when the frames are equal; else where they first differ.
std::string CompareFrames(const std::vector<SPeerFrame>& got, const std::vector<SPeerFrame>& expected);

}  // namespace tavix::testing
