// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/boot_loader_mode.h"

#include <algorithm>

#include "sim/command_exchange.h"
#include "sim/loader_exchange.h"

namespace tavix::sim {
namespace {

// Time the cable needs to restart before its loader greets.
constexpr std::chrono::milliseconds kRestartTime{50};
// How long the loader waits for 'b' after its greeting before it starts the firmware.
// The program sends it 100 ms after reading the greeting.
constexpr std::chrono::milliseconds kBootRequestWindow{2000};
constexpr std::uint8_t kBootRequest = 'b';
constexpr std::uint8_t kWriteCommand = 0x80;

}  // namespace

void CBootLoaderMode::OnEnter(CDeviceCore& core) {
  core.WithState([](DeviceState& state) { ++state.stats.restarts; });
  if (!PauseUnlessStopped(core, kRestartTime)) return;
  // Whatever was on its way to the firmware is lost in the restart.
  core.Line().DiscardInput();
  const std::string& greeting = core.Identity().greeting;
  core.Line().Write(std::vector<std::uint8_t>(greeting.begin(), greeting.end()));
  core.Trace("boot loader greets");
  giveUpAt_ = SimClock::now() + kBootRequestWindow;
}

void CBootLoaderMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  if (byte == kBootRequest) {
    core.Trace("'b': boot loader held");
    core.RequestMode(DeviceModeId::BootLoaderHeld);
    return;
  }
  OnIdle(core);  // other bytes do not keep the loader waiting longer
}

void CBootLoaderMode::OnIdle(CDeviceCore& core) {
  if (waitsForever_ || SimClock::now() < giveUpAt_) return;
  if (!core.WithState([](DeviceState& state) { return state.burn.FirmwareWhole(); })) {
    core.Trace("no 'b', but the firmware in flash is not whole: the boot loader waits");
    waitsForever_ = true;
    return;
  }
  core.Trace("no 'b' after the greeting: firmware starts again");
  core.RequestMode(DeviceModeId::Firmware);
}

void CBootLoaderHeldMode::OnFrame(const LoaderFrame& frame, CDeviceCore& core) {
  if (frame.code == kWriteCommand && frame.address == loader_map::kStubAddress) {
    std::copy_n(frame.data.begin(), stub_.size(), stub_.begin());
    stubWritten_ = true;
    Acknowledge(core, Describe(frame) + ", stub written");
    return;
  }
  if (HandleConfigAccess(frame, core)) return;
  if (frame.code == kLoaderStart && frame.address == loader_map::kFirmwareStart) {
    StartFirmware(frame, core);
    return;
  }
  if (frame.code == kLoaderStart && frame.address == loader_map::kStubAddress) {
    if (!stubWritten_ || stub_ != loader_map::kStub) {
      Refuse(core, Describe(frame) + ": no valid stub there, nothing started");
      return;
    }
    core.WithState([](DeviceState& state) { state.burn.Log().stubStarted = true; });
    core.Trace(Describe(frame) + ": stub starts");
    core.RequestMode(DeviceModeId::LoaderStub);
    return;
  }
  Refuse(core, Describe(frame) + " not taken by the boot loader");
}

}  // namespace tavix::sim
