// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/power_modes.h"

namespace tavix::sim {
namespace {

constexpr std::chrono::milliseconds kPowerOffTime{300};

}  // namespace

void CPoweredOffMode::OnEnter(CDeviceCore& core) {
  core.Line().DiscardInput();
  backAt_ = SimClock::now() + kPowerOffTime;
}

void CPoweredOffMode::OnIdle(CDeviceCore& core) {
  if (SimClock::now() < backAt_) return;
  core.Trace("power is back");
  core.RequestMode(DeviceModeId::BootLoader);
}

}  // namespace tavix::sim
