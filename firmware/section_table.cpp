// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/section_table.h"

#include "cable/kind_profiles.h"

namespace tavix {
namespace {

// 256 KiB of flash.
constexpr SectionTable kSmallFlash{{
    {kLevelRamLoader, 0x000200, 0x2E00},
    {kLevelBootLoader, 0x000000, 0x3000},
    {kLevelConfiguration, 0x003000, 0x1000},
    {kLevelConfiguration, 0x007000, 0x1000},
    {kLevelFirmware, 0x020000, 0x18000},
    {kLevelFirmware, 0x004000, 0x3000},
    {kLevelFirmware, 0x008000, 0x7000},
    {kLevelFirmware, 0x010000, 0x10000},
    {kLevelFirmware, 0x038000, 0x8000},
}};

// 512 KiB of flash.
constexpr SectionTable kLargeFlash{{
    {kLevelRamLoader, 0x000200, 0x2E00},
    {kLevelBootLoader, 0x000000, 0x3000},
    {kLevelConfiguration, 0x003000, 0x1000},
    {kLevelConfiguration, 0x007000, 0x1000},
    {kLevelFirmware, 0x020000, 0x18000},
    {kLevelFirmware, 0x004000, 0x3000},
    {kLevelFirmware, 0x008000, 0x7000},
    {kLevelFirmware, 0x010000, 0x10000},
    {kLevelFirmware, 0x038000, 0x8000},
    {kLevelFirmware, 0x040000, 0x18000},
    {kLevelFirmware, 0x058000, 0x18000},
    {kLevelFirmware, 0x070000, 0x10000},
}};

constexpr SectionTable kNoSections{};

}  // namespace

const SectionTable& SectionTableOfKind(int kind) {
  switch (ProfileOf(kind).flash) {
    case FlashSize::k256KiB: return kSmallFlash;
    case FlashSize::k512KiB: return kLargeFlash;
    case FlashSize::kNone: break;
  }
  return kNoSections;
}

std::uint32_t AddressBaseOfKind(int kind) { return ProfileOf(kind).addressBase; }

// For a kind with 256 KiB of flash, mode 3 gives 0x3FE00, the RAM loader's 0x2E00 included; mode 4
// adds the two configuration regions of 0x1000 each, 0x41E00 in all.
std::uint32_t TotalBytesOfKind(int kind, int mode) {
  std::uint32_t total = 0;
  for (const SSection& section : SectionTableOfKind(kind)) {
    // The lower bound drops empty entries.
    if (section.level >= kLevelRamLoader && section.level <= mode) total += section.length;
  }
  return total;
}

}  // namespace tavix
