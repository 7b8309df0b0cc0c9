// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/memory_model.h"

#include <algorithm>

#include "core/shared_values.h"

namespace tavix::sim {

namespace map = memory_map;

CMemoryModel::CMemoryModel() : flash_(map::kFlashSize, 0xFF) {}

std::uint8_t CMemoryModel::ReadByte(std::uint32_t address) const {
  // The modulo folds both mappings onto one offset: 0x83000 and 0x3000 each give 0x3000.
  if (address < map::kFlashBase + map::kFlashSize) return flash_[address % map::kFlashSize];
  if (address >= map::kBootWindow && address - map::kBootWindow < map::kBootRegionSize) {
    // The image stays plain and the XOR happens on reading, so 0xFF802FF0 yields the byte at
    // 0x2FF0, scrambled.
    return static_cast<std::uint8_t>(flash_[address - map::kBootWindow] ^ shared::kScramblingKey);
  }
  return 0xFF;
}

MemoryBlock CMemoryModel::ReadBlock(std::uint32_t address) const {
  MemoryBlock block;
  for (std::size_t i = 0; i < kMemoryBlockSize; ++i) {
    block[i] = ReadByte(static_cast<std::uint32_t>(address + i));
  }
  return block;
}

void CMemoryModel::WriteFlash(std::uint32_t offset, const std::uint8_t* data, std::size_t length) {
  if (offset >= flash_.size()) return;
  length = std::min<std::size_t>(length, flash_.size() - offset);
  std::copy_n(data, length, flash_.begin() + offset);
}

std::uint32_t CMemoryModel::CopyOffset(int copyNumber) {
  // Any number but 2 selects copy 1.
  return copyNumber == 2 ? map::kConfigCopy2 : map::kConfigCopy1;
}

ConfigCopy CMemoryModel::GetConfigCopy(int copyNumber) const {
  ConfigCopy copy;
  std::copy_n(flash_.begin() + CopyOffset(copyNumber), kConfigCopySize, copy.begin());
  return copy;
}

void CMemoryModel::SetConfigCopy(int copyNumber, const ConfigCopy& copy) {
  WriteFlash(CopyOffset(copyNumber), copy.data(), copy.size());
}

void CMemoryModel::SetBootIdentity(const BootIdentity& identity) {
  WriteFlash(map::kBootIdentityInFlash, identity.data(), identity.size());
}

BootIdentity CMemoryModel::GetBootIdentity() const {
  BootIdentity identity;
  std::copy_n(flash_.begin() + map::kBootIdentityInFlash, identity.size(), identity.begin());
  return identity;
}

}  // namespace tavix::sim
