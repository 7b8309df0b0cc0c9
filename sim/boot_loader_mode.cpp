#include "sim/boot_loader_mode.h"

#include <cstdio>

#include "sim/command_exchange.h"

namespace tavix::sim {
namespace {

// Time the cable needs to restart before its loader greets.
constexpr std::chrono::milliseconds kRestartTime{50};
// How long the loader waits for 'b' after its greeting before it starts the firmware.
// The program sends it 100 ms after reading the greeting.
constexpr std::chrono::milliseconds kBootRequestWindow{2000};
constexpr std::uint8_t kBootRequest = 'b';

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
  if (SimClock::now() < giveUpAt_) return;
  core.Trace("no 'b' after the greeting: firmware starts again");
  core.RequestMode(DeviceModeId::Firmware);
}

void CBootLoaderHeldMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  // The kind-1 loader speaks its own block protocol, which is not played yet.
  if (core.Identity().kind == 1) return;
  switch (reader_.Feed(byte)) {
    case CLoaderFrameReader::Step::NeedMore: return;
    case CLoaderFrameReader::Step::BadSum:
      core.Trace("loader frame with a bad sum, answered '!'");
      core.Line().WriteByte(kLoaderNak);
      return;
    case CLoaderFrameReader::Step::Complete: OnFrame(reader_.Frame(), core); return;
  }
}

void CBootLoaderHeldMode::OnIdle(CDeviceCore& core) {
  // A frame that stopped half-way is given up, so the next one starts cleanly.
  if (!reader_.Empty()) core.Trace("loader frame broken off");
  reader_.Reset();
}

void CBootLoaderHeldMode::OnFrame(const LoaderFrame& frame, CDeviceCore& core) {
  if (frame.code == kLoaderStart && frame.address == 0) {
    // A started program does not answer.
    core.Trace("loader start at 0: firmware starts");
    core.RequestMode(DeviceModeId::Firmware);
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "loader command 0x%02X at %06X not played, no answer", frame.code,
                frame.address);
  core.Trace(text);
}

}  // namespace tavix::sim
