// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory a cable's firmware reads with 'R': its flash, which holds the boot
// loader with its boot identity and the two configuration copies.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/config_copy.h"

namespace tavix::sim {

inline constexpr std::size_t kMemoryBlockSize = 128;
using MemoryBlock = std::array<std::uint8_t, kMemoryBlockSize>;
using BootIdentity = std::array<std::uint8_t, 16>;

namespace memory_map {
// Flash as the firmware addresses it; the low mirror at 0 reaches the same bytes.
inline constexpr std::uint32_t kFlashBase = 0x00080000;
inline constexpr std::uint32_t kFlashSize = 0x00080000;
// Offsets of the configuration copies in flash (firmware reads 0x83000 and 0x87000).
inline constexpr std::uint32_t kConfigCopy1 = 0x3000;
inline constexpr std::uint32_t kConfigCopy2 = 0x7000;
// The boot loader's region of flash (0 .. 0x2FFF) also appears, scrambled, from this
// address on; its block 0xFF802F80 ends with the boot identity.
inline constexpr std::uint32_t kBootWindow = 0xFF800000;
inline constexpr std::uint32_t kBootRegionSize = 0x3000;
inline constexpr std::uint32_t kBootBlock = 0xFF802F80;
inline constexpr std::size_t kBootIdentityOffset = 112;
inline constexpr std::uint32_t kBootIdentityInFlash = 0x2FF0;
static_assert(kBootBlock + kBootIdentityOffset == kBootWindow + kBootIdentityInFlash);
}  // namespace memory_map

class CMemoryModel {
 public:
  CMemoryModel();

  // 128 bytes from a 32-bit address as the firmware's read command returns them.
  // Addresses nothing is mapped at read as 0xFF.
  MemoryBlock ReadBlock(std::uint32_t address) const;
  std::uint8_t ReadByte(std::uint32_t address) const;

  // Flash by offset (0 .. kFlashSize - 1); writes beyond the end are cut off.
  void WriteFlash(std::uint32_t offset, const std::uint8_t* data, std::size_t length);
  const std::vector<std::uint8_t>& Flash() const { return flash_; }

  ConfigCopy GetConfigCopy(int copyNumber) const;  // 1 or 2
  void SetConfigCopy(int copyNumber, const ConfigCopy& copy);

  // The boot identity: the last 16 bytes of the boot loader's region, plain in flash
  // and scrambled when read through the boot window.
  void SetBootIdentity(const BootIdentity& identity);
  BootIdentity GetBootIdentity() const;

 private:
  static std::uint32_t CopyOffset(int copyNumber);
  std::vector<std::uint8_t> flash_;
};

}  // namespace tavix::sim
