// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cable that started in its PPI mode: it does not speak the command protocol, so no
// search finds it, until the program wakes it (see PpiAnswer). Then its firmware runs.
#include "sim/device_core.h"

namespace tavix::sim {

class CPpiBootMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::PpiBoot; }
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
  void OnIdle(CDeviceCore& core) override;

 private:
  enum class Stage { Deaf, WokenOverUsb, ResetPattern, Greeting };
  void Greet(CDeviceCore& core);

  Stage stage_ = Stage::Deaf;
  int wakeChars_ = 0;
  int resetDles_ = 0;
  int patternStxs_ = 0;
  SimClock::time_point nextGreeting_{};
  SimClock::time_point firmwareAt_{};
};

}  // namespace tavix::sim
