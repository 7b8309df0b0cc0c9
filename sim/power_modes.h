// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cable without power: off for a moment, then its boot loader comes up as after any
// restart (what was in RAM is gone, the flash keeps what was written). And a cable
// that is lost: it answers nothing until its power is cycled.
#include "sim/device_core.h"

namespace tavix::sim {

class CPoweredOffMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::PoweredOff; }
  void OnEnter(CDeviceCore& core) override;
  void OnByte(std::uint8_t, CDeviceCore& core) override { OnIdle(core); }
  void OnIdle(CDeviceCore& core) override;

 private:
  SimClock::time_point backAt_{};
};

class CUnresponsiveMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::Unresponsive; }
  void OnByte(std::uint8_t, CDeviceCore&) override {}
};

}  // namespace tavix::sim
