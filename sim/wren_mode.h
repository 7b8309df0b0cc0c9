#pragma once
// A kind-7 cable in its S5 (Wren) mode: it does not speak the command protocol. It
// sends a sign of life once a second and can be held in its boot loader with 'b',
// where the factory configuration is written through the loader.
#include "sim/device_core.h"

namespace tavix::sim {

class CWrenMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::Wren; }
  void OnEnter(CDeviceCore& core) override;
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 private:
  SimClock::time_point nextSign_{};
};

}  // namespace tavix::sim
