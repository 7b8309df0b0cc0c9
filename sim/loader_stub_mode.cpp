// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/loader_stub_mode.h"

#include <algorithm>
#include <cstring>

#include "core/shared_values.h"
#include "sim/loader_exchange.h"

namespace tavix::sim {
namespace {

constexpr std::uint8_t kWriteCommand = 0x80;

bool AnswersRamLoaderStart(int kind) { return kind != 5 && kind != 6 && kind != 8; }

}  // namespace

void CLoaderStubMode::OnFrame(const LoaderFrame& frame, CDeviceCore& core) {
  if (frame.code == kWriteCommand) {
    TakeBlock(frame, core);
  } else if (frame.code == kLoaderStart && frame.address == loader_map::kRamLoaderStart) {
    StartRamLoader(frame, core);
  } else {
    Refuse(core, Describe(frame) + " not taken by the stub");
  }
}

void CLoaderStubMode::TakeBlock(const LoaderFrame& frame, CDeviceCore& core) {
  const std::uint32_t window = loader_map::RamLoaderWindow(core.Identity().kind);
  // The subtraction wraps within 24 bits, so an address one byte below the window becomes 0xFFFFFF
  // and fails the upper limit.
  const std::uint32_t offset = (frame.address - window) & 0xFFFFFF;
  if (offset < loader_map::kRamLoaderStart || offset >= loader_map::kRamLoaderSize ||
      offset % loader_map::kBlockSize != 0) {
    Refuse(core, Describe(frame) + " outside the RAM loader window");
    return;
  }
  for (std::size_t i = 0; i < loader_map::kBlockSize; ++i) {
    ram_[offset + i] = static_cast<std::uint8_t>(frame.data[i] ^ shared::kScramblingKey);
  }
  // Accepted offsets 0x200 to 0x2F80 map to entries 4 to 95. A repeated block overwrites its bytes
  // and is counted again in the log.
  received_[offset / loader_map::kBlockSize] = true;
  core.WithState([](DeviceState& state) { ++state.burn.Log().ramLoaderBlocks; });
  Acknowledge(core, Describe(frame) + ", RAM loader block");
}

// Returns the reason the image cannot start, or an empty string when it can.
std::string CLoaderStubMode::Unfit() const {
  // The search begins at entry 4 because TakeBlock refuses offsets below 0x200, so the earlier
  // entries are never set.
  const auto first = received_.begin() + loader_map::kRamLoaderStart / loader_map::kBlockSize;
  const auto missing = std::find(first, received_.end(), false);
  if (missing != received_.end()) {
    return "RAM loader block " + std::to_string((missing - received_.begin()) * loader_map::kBlockSize) + " missing";
  }
  const std::size_t tagLength = std::strlen(loader_map::kRamLoaderTag);
  if (std::memcmp(ram_.data() + loader_map::kRamLoaderTagOffset, loader_map::kRamLoaderTag, tagLength) != 0) {
    return "no RAM loader tag after descrambling";
  }
  return {};
}

void CLoaderStubMode::StartRamLoader(const LoaderFrame& frame, CDeviceCore& core) {
  const int kind = core.Identity().kind;
  const std::string unfit = Unfit();
  if (!unfit.empty()) {
    if (AnswersRamLoaderStart(kind)) {
      Refuse(core, Describe(frame) + ": " + unfit);
    } else {
      LeaveUnanswered(core, Describe(frame) + ": " + unfit);
    }
    return;
  }
  core.WithState([&](DeviceState& state) {
    BurnLog& log = state.burn.Log();
    log.ramLoaderStarted = true;
    // The parameters start at 0x2FD8, inside the last block at 0x2F80, which Unfit has already
    // found present.
    std::copy_n(ram_.begin() + loader_map::kLoaderParamsOffset, log.loaderParams.size(), log.loaderParams.begin());
  });
  // The ACK goes out before the mode change and before the fault is tested, so with that fault the
  // program sees a successful start followed by silence.
  if (AnswersRamLoaderStart(kind)) Acknowledge(core, Describe(frame) + ", RAM loader starts");
  if (core.Faults().TakeLostAfterRamLoader()) {
    core.Trace("the RAM loader never comes up (fault)");
    core.RequestMode(DeviceModeId::Unresponsive);
    return;
  }
  core.RequestMode(DeviceModeId::FlashLoader);
}

}  // namespace tavix::sim
