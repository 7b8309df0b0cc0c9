/*
 * Reads the bus rate index from the two configuration copies in the adapter. From each copy it
 * fetches the block with the rate and the block with the copy counter; the counters then decide
 * whose rate counts.
 */
#include "param/bus_rate.h"

#include <array>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/config_image.h"

namespace tavix {
namespace {

struct SBlockRead {
  int copy;                   // 1 or 2
  std::uint32_t address;      // 'R' address
  std::size_t offset;         // where the block goes in the copy
};

constexpr std::array<SBlockRead, 4> kReads{{
    {1, config::kCopy1FirmwareRead + config::kBusRateBlock, config::kBusRateBlock},
    {1, config::kCopy1FirmwareRead + config::kCopyCounterBlock, config::kCopyCounterBlock},
    {2, config::kCopy2FirmwareRead + config::kBusRateBlock, config::kBusRateBlock},
    {2, config::kCopy2FirmwareRead + config::kCopyCounterBlock, config::kCopyCounterBlock},
}};

}  // namespace

int ReadConfiguredBusRate(CCableLink& link) {
  COpenLink open(link);
  // Without an open link the result is 0 and no message appears; a failed block read gives -1 and
  // a message.
  if (!open) return 0;
  std::array<CConfigImage, 2> copies;  // erased (0xFF) until read
  // Both copies must be read in full before the choice, so the first failed block ends the whole
  // read.
  for (const SBlockRead& read : kReads) {
    CConfigImage& copy = copies[static_cast<std::size_t>(read.copy - 1)];
    if (!link.ReadConfigBlock(read.address, copy.BlockAt(read.offset))) {
      // The port is free again before the user reads the message.
      open.Close();
      const int textId = read.copy == 1 ? text_ids::kConfig1ReadFaulty : text_ids::kConfig2ReadFaulty;
      TheApp().MessageBox(FormatText(LoadText(textId), static_cast<unsigned long>(read.address)));
      return -1;
    }
  }
  open.Close();
  const int current = SelectCurrentCopy(copies[0].CopyCounter(), copies[1].CopyCounter());
  // SelectCurrentCopy numbers the copies from 1, the array from 0.
  return copies[static_cast<std::size_t>(current - 1)].BusRateIndex();
}

}  // namespace tavix
