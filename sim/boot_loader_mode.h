#pragma once
// The cable's boot loader after a restart: it greets, waits a moment for 'b' and
// starts the firmware again when none comes. Held by 'b', it takes loader frames.
#include "sim/device_core.h"
#include "sim/loader_frame.h"

namespace tavix::sim {

class CBootLoaderMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::BootLoader; }
  void OnEnter(CDeviceCore& core) override;
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 private:
  SimClock::time_point giveUpAt_{};
};

class CBootLoaderHeldMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::BootLoaderHeld; }
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 protected:
  // One loader frame with a correct sum. The start command at address 0 runs the
  // firmware again; flashing, RAM writes and reads come with the loader protocol.
  virtual void OnFrame(const LoaderFrame& frame, CDeviceCore& core);

 private:
  CLoaderFrameReader reader_;
};

}  // namespace tavix::sim
