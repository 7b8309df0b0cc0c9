// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which regions of a main image the update writes, per device kind. Entry 0 is the RAM
// loader; entries 1 to 15 are flash regions, listed in the order they are written. A
// region's address is also the offset of its bytes in the main image.
#include <array>
#include <cstdint>

namespace tavix {

// Levels: which update modes write a region (a region is written when its level is at
// most the mode: 3 update, 4 with factory defaults, 5 bootstrap).
inline constexpr int kLevelEmpty = 0;
inline constexpr int kLevelRamLoader = 1;
inline constexpr int kLevelBootLoader = 2;
inline constexpr int kLevelFirmware = 3;
inline constexpr int kLevelConfiguration = 4;

struct SSection {
  int level = kLevelEmpty;
  std::uint32_t address = 0;
  std::uint32_t length = 0;
};

inline constexpr int kSectionCount = 16;
using SectionTable = std::array<SSection, kSectionCount>;

// The table of a kind; kinds 0, 1 and unknown kinds have only empty entries.
const SectionTable& SectionTableOfKind(int kind);

// The address base of a kind: 0x80000 for kinds 2, 3, 5, 6, 7 and 8, 0x100000 for
// kind 4, 0 for the others.
std::uint32_t AddressBaseOfKind(int kind);

// The bytes a mode transfers: the lengths of all entries with level 1 to mode.
std::uint32_t TotalBytesOfKind(int kind, int mode);

}  // namespace tavix
