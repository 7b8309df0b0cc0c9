// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the loaders do to a cable's flash, and the record of it that a test reads:
// sections erased and programmed, configuration blocks written, the RAM loader taken.
// Also whether the firmware in flash is whole, which decides whether the boot loader
// may start it.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/loader_map.h"
#include "sim/memory_model.h"

namespace tavix::sim {

// Flash offsets [from, to).
struct FlashRange {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  bool operator==(const FlashRange&) const = default;
};

// One section begun with loader command 0x02.
struct SectionRecord {
  std::uint32_t address = 0;
  std::uint32_t length = 0;
  std::array<std::uint8_t, loader_map::descriptor::kTagSize> tag{};  // descriptor bytes 8 to 23
  bool operator==(const SectionRecord&) const = default;
};

struct BurnLog {
  bool stubStarted = false;
  int ramLoaderBlocks = 0;       // RAM loader blocks taken (repeats included)
  bool ramLoaderStarted = false;
  // The loader parameter block of the RAM loader that was started, descrambled.
  std::array<std::uint8_t, loader_map::kLoaderParamsSize> loaderParams{};
  std::vector<SectionRecord> sections;       // in the order they were begun
  std::vector<FlashRange> written;           // flash programmed, merged and by address
  std::vector<std::uint32_t> configWrites;   // addresses of 0x80 configuration writes, in order
  int blocksProgrammed = 0;                  // 0x01 and kind-1 blocks written (repeats included)
};

class CFlashBurn {
 public:
  // Erases a section (0xFF): until each of its blocks is written again the firmware is
  // not whole.
  void BeginSection(CMemoryModel& memory, const SectionRecord& section);
  // Writes one block of 128 bytes at a flash offset as the loader received it: the
  // configuration copies arrive scrambled and are stored plain.
  void WriteBlock(CMemoryModel& memory, int kind, std::uint32_t offset, const std::uint8_t* data);
  // The kind-1 transfer has no sections: the firmware is not whole from its first
  // block until its last.
  void OpenTransfer() { transferOpen_ = true; }
  void CloseTransfer() { transferOpen_ = false; }

  bool FirmwareWhole() const;
  // True once after the loaders changed the flash (the firmware then reads its version
  // again when it starts).
  bool TakeChanged();

  BurnLog& Log() { return log_; }
  const BurnLog& Log() const { return log_; }
  void ClearLog() { log_ = BurnLog{}; }

 private:
  void MarkWritten(std::uint32_t from, std::uint32_t to);

  std::vector<bool> pending_ = std::vector<bool>(memory_map::kFlashSize / loader_map::kBlockSize, false);
  bool transferOpen_ = false;
  bool changed_ = false;
  BurnLog log_;
};

}  // namespace tavix::sim
