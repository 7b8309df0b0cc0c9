// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A kind-7 cable in its S5 (Wren) mode: its firmware answers commands as usual, and
// while the line is quiet it sends a sign of life once a second. A 'b' between
// exchanges holds its boot loader, where the factory configuration is written.
#include "sim/firmware_mode.h"

namespace tavix::sim {

class CWrenMode : public CFirmwareMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::Wren; }
  void OnEnter(CDeviceCore& core) override;
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 private:
  SimClock::time_point nextSign_{};
};

}  // namespace tavix::sim
