// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/bus_rate.h"

#include <array>

#include "cable/cable_link.h"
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

SConfiguredRateRead ReadConfiguredRate(CCableLink& link) {
  SConfiguredRateRead result;
  COpenLink open(link);
  if (!open) return result;
  std::array<CConfigImage, 2> copies;  // erased (0xFF) until read
  for (const SBlockRead& read : kReads) {
    CConfigImage& copy = copies[static_cast<std::size_t>(read.copy - 1)];
    if (!link.ReadConfigBlock(read.address, copy.BlockAt(read.offset))) {
      // The port is free again before the user reads the message.
      open.Close();
      result.status = SConfiguredRateRead::Status::kBlockFailed;
      result.failedCopy = read.copy;
      result.failedAddress = read.address;
      return result;
    }
  }
  open.Close();
  const int current = SelectCurrentCopy(copies[0].CopyCounter(), copies[1].CopyCounter());
  result.status = SConfiguredRateRead::Status::kRead;
  result.rateIndex = copies[static_cast<std::size_t>(current - 1)].BusRateIndex();
  return result;
}

}  // namespace tavix
