// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The RAM loader once it runs: it greets on the reopened line (at 19200 baud), waits for
// 'n', then programs the flash: a section begin (0x02) erases a region and opens it,
// program blocks (0x01) must lie in the open section, and the last block of a section
// is answered only when the section is burnt. It also reads and writes configuration
// blocks and starts the firmware (0x04 at 0).
//
// A restart in the middle of a burn (a fault) makes it greet like the boot loader and
// wait for 'b'; it then carries on with the open section.
#include <optional>

#include "sim/flash_burn.h"
#include "sim/loader_frame_mode.h"

namespace tavix::sim {

class CFlashLoaderMode : public CLoaderFrameMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::FlashLoader; }
  void OnEnter(CDeviceCore& core) override;
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 protected:
  void OnFrame(const LoaderFrame& frame, CDeviceCore& core) override;

 private:
  enum class Phase { Starting, AwaitingN, Ready, AwaitingB };

  void GreetWhenUp(CDeviceCore& core);
  void BeginSection(const LoaderFrame& frame, CDeviceCore& core);
  void ProgramBlock(const LoaderFrame& frame, CDeviceCore& core);
  void RestartInBurn(CDeviceCore& core);

  Phase phase_ = Phase::Starting;
  SimClock::time_point upAt_{};
  std::optional<SectionRecord> section_;
};

}  // namespace tavix::sim
