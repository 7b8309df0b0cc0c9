// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/flash_burn.h"

#include <algorithm>

#include "core/shared_values.h"

namespace tavix::sim {

void CFlashBurn::BeginSection(CMemoryModel& memory, const SectionRecord& section) {
  const std::vector<std::uint8_t> erased(section.length, 0xFF);
  memory.WriteFlash(section.address, erased.data(), erased.size());
  for (std::uint32_t block = section.address / loader_map::kBlockSize;
       block < (section.address + section.length) / loader_map::kBlockSize && block < pending_.size(); ++block) {
    // Blocks beyond the end of pending_ are erased too, but not tracked.
    pending_[block] = true;
  }
  log_.sections.push_back(section);
  changed_ = true;
}

// Expects kBlockSize bytes at data.
void CFlashBurn::WriteBlock(CMemoryModel& memory, int kind, std::uint32_t offset, const std::uint8_t* data) {
  std::array<std::uint8_t, loader_map::kBlockSize> stored;
  for (std::uint32_t i = 0; i < stored.size(); ++i) {
    // Tested per byte, so only configuration offsets are XORed with the key.
    const bool scrambled = loader_map::IsConfigOffset(kind, offset + i);
    stored[i] = scrambled ? static_cast<std::uint8_t>(data[i] ^ shared::kScramblingKey) : data[i];
  }
  memory.WriteFlash(offset, stored.data(), stored.size());
  const std::size_t block = offset / loader_map::kBlockSize;
  if (block < pending_.size()) pending_[block] = false;
  MarkWritten(offset, offset + loader_map::kBlockSize);
  changed_ = true;
}

bool CFlashBurn::FirmwareWhole() const {
  return !transferOpen_ && std::none_of(pending_.begin(), pending_.end(), [](bool pending) { return pending; });
}

bool CFlashBurn::TakeChanged() {
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

// Keeps the ranges sorted and separate, with `to` exclusive. Ranges that merely touch are joined:
// with 0 to 0x100 and 0x200 to 0x300 present, adding 0x100 to 0x200 leaves 0 to 0x300.
void CFlashBurn::MarkWritten(std::uint32_t from, std::uint32_t to) {
  std::vector<FlashRange>& ranges = log_.written;
  auto at = std::lower_bound(ranges.begin(), ranges.end(), from,
                             [](const FlashRange& range, std::uint32_t value) { return range.to < value; });
  // `at` is the first range that ends at or after `from`: merge it and every later one
  // that starts no later than `to`.
  FlashRange merged{from, to};
  auto end = at;
  while (end != ranges.end() && end->from <= to) {
    merged.from = std::min(merged.from, end->from);
    merged.to = std::max(merged.to, end->to);
    ++end;
  }
  at = ranges.erase(at, end);
  ranges.insert(at, merged);
}

}  // namespace tavix::sim
