// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stub the boot loader started: it takes the RAM loader in 128-byte blocks into
// its RAM window, descrambles it, and starts it at 0x200 once it is complete and
// carries its tag. The stubs of kinds 5, 6 and 8 jump without a word; the others
// answer the start (ACK, or '!' when the RAM loader is not fit to run). A start at 0
// runs the firmware, as in every loader.
#include <vector>

#include "sim/loader_frame_mode.h"
#include "sim/loader_map.h"

namespace tavix::sim {

class CLoaderStubMode : public CLoaderFrameMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::LoaderStub; }

 protected:
  void OnFrame(const LoaderFrame& frame, CDeviceCore& core) override;

 private:
  void TakeBlock(const LoaderFrame& frame, CDeviceCore& core);
  void StartRamLoader(const LoaderFrame& frame, CDeviceCore& core);
  // Why the RAM loader cannot run; empty when it can.
  std::string Unfit() const;

  std::vector<std::uint8_t> ram_ = std::vector<std::uint8_t>(loader_map::kRamLoaderSize, 0);
  std::vector<bool> received_ = std::vector<bool>(loader_map::kRamLoaderSize / loader_map::kBlockSize, false);
};

}  // namespace tavix::sim
