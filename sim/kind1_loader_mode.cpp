// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/kind1_loader_mode.h"

#include <cstdio>

#include "sim/loader_exchange.h"
#include "sim/loader_map.h"

namespace tavix::sim {
namespace {

constexpr std::size_t kAddressBytes = 3;

std::string DescribeBlock(std::uint32_t address) {
  char text[32];
  std::snprintf(text, sizeof text, "block at %05X", address);
  return text;
}

}  // namespace

void CKind1LoaderMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  bytes_.push_back(byte);
  if (!headerTaken_) {
    if (bytes_.size() < loader_map::kKind1HeaderSize) return;
    // The header counts in blocks, the later frames in bytes: 03 FF is block 0x3FF, which at 128
    // bytes a block starts at 0x1FF80.
    lastBlockAddress_ = static_cast<std::uint32_t>(bytes_[0] << 8 | bytes_[1]) * loader_map::kBlockSize;
    headerTaken_ = true;
    bytes_.clear();
    core.Trace("transfer announced up to " + DescribeBlock(lastBlockAddress_));
    return;
  }
  if (bytes_.size() == loader_map::kKind1BlockSize) OnBlock(core);
}

void CKind1LoaderMode::OnIdle(CDeviceCore& core) {
  if (!bytes_.empty()) core.Trace("block broken off");
  bytes_.clear();
}

void CKind1LoaderMode::OnBlock(CDeviceCore& core) {
  std::vector<std::uint8_t> block;
  // Empties the buffer before any of the returns below, so a refused block leaves nothing in front
  // of the next one.
  block.swap(bytes_);
  const std::uint32_t address = static_cast<std::uint32_t>(block[0]) << 16 |
                                static_cast<std::uint32_t>(block[1]) << 8 | block[2];
  const std::uint8_t* data = block.data() + kAddressBytes;
  std::uint16_t sum = 0;
  // Covers the data bytes but not the three address bytes.
  for (std::size_t i = 0; i < loader_map::kBlockSize; ++i) sum = static_cast<std::uint16_t>(sum + data[i]);
  const std::size_t sumAt = kAddressBytes + loader_map::kBlockSize;
  const std::string what = DescribeBlock(address);
  if (static_cast<std::uint16_t>(block[sumAt] << 8 | block[sumAt + 1]) != sum) {
    core.WithState([](DeviceState& state) { ++state.stats.loaderSumErrors; });
    core.Trace(what + " with a bad sum: '!'");
    AnswerLoader(core, kLoaderNak);
    return;
  }
  core.WithState([](DeviceState& state) { ++state.stats.loaderFrames; });
  // Asked after the sum check, so a frame with a bad sum doesn't use up a planned refusal.
  if (core.Faults().TakeLoaderNak()) return Refuse(core, what + " refused (fault)");
  if (address % loader_map::kBlockSize != 0 || address >= loader_map::FlashSize(1)) {
    return Refuse(core, what + " outside the flash");
  }
  switch (core.Faults().TakeBlockFault()) {
    case BlockFault::None: break;
    case BlockFault::Restart:
      core.Trace(what + ": restart (fault)");
      core.RequestMode(DeviceModeId::BootLoader);
      return;
    case BlockFault::PowerLoss:
      core.Trace(what + ": power lost (fault)");
      core.RequestMode(DeviceModeId::PoweredOff);
      return;
  }
  // The announced address marks the end, not a count of blocks.
  const bool last = address == lastBlockAddress_;
  core.WithState([&](DeviceState& state) {
    state.burn.OpenTransfer();
    state.burn.WriteBlock(state.memory, core.Identity().kind, address, data);
    ++state.burn.Log().blocksProgrammed;
    if (last) state.burn.CloseTransfer();
  });
  if (last) {
    core.Trace(what + ", the last: the cable restarts");
    core.RequestMode(DeviceModeId::BootLoader);
    return;
  }
  Acknowledge(core, what);
}

}  // namespace tavix::sim
