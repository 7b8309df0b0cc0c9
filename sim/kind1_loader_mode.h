// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kind-1 boot loader once held by 'b': it takes the number of the last block (two
// bytes, most significant first), then blocks of three address bytes, 128 data bytes
// and the two bytes of their sum. Each good block is written and acknowledged; a bad
// sum gets '!'. After the last block the cable restarts: its greeting is the answer,
// and without a 'b' it then runs the new firmware.
#include <cstdint>
#include <vector>

#include "sim/device_core.h"

namespace tavix::sim {

class CKind1LoaderMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::BootLoaderHeld; }
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 private:
  void OnBlock(CDeviceCore& core);

  bool headerTaken_ = false;
  std::uint32_t lastBlockAddress_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tavix::sim
