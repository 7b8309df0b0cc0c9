// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cable's boot loader after a restart or power-up: it greets, waits a moment for
// 'b' and starts the firmware again when none comes (unless the firmware in flash is
// not whole: then it waits for 'b' for good). Held by 'b', it takes loader frames: the
// stub and its start, the configuration copies, and the start of the firmware. It
// does not speak the command protocol.
#include <array>

#include "sim/device_core.h"
#include "sim/loader_frame_mode.h"
#include "sim/loader_map.h"

namespace tavix::sim {

class CBootLoaderMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::BootLoader; }
  void OnEnter(CDeviceCore& core) override;
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 private:
  SimClock::time_point giveUpAt_{};
  bool waitsForever_ = false;
};

class CBootLoaderHeldMode : public CLoaderFrameMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::BootLoaderHeld; }

 protected:
  void OnFrame(const LoaderFrame& frame, CDeviceCore& core) override;

 private:
  bool stubWritten_ = false;
  std::array<std::uint8_t, loader_map::kStubSize> stub_{};  // RAM at the stub address
};

}  // namespace tavix::sim
