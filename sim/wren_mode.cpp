// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/wren_mode.h"

namespace tavix::sim {
namespace {

constexpr std::chrono::milliseconds kSignInterval{1000};
constexpr std::uint8_t kSignOfLife = 'S';
constexpr std::uint8_t kBootRequest = 'b';

}  // namespace

void CWrenMode::OnEnter(CDeviceCore&) { nextSign_ = SimClock::now() + kSignInterval; }

void CWrenMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  // This byte is not passed to the firmware mode.
  if (byte == kBootRequest) {
    core.Trace("'b' in the Wren mode: boot loader held");
    core.RequestMode(DeviceModeId::BootLoaderHeld);
    return;
  }
  CFirmwareMode::OnByte(byte, core);
  // Only a quiet line carries the sign of life.
  nextSign_ = SimClock::now() + kSignInterval;
}

void CWrenMode::OnIdle(CDeviceCore& core) {
  if (SimClock::now() < nextSign_) return;
  core.Line().Write(std::vector<std::uint8_t>{kSignOfLife});
  nextSign_ = SimClock::now() + kSignInterval;
}

}  // namespace tavix::sim
