// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ppi_boot_mode.h"

namespace tavix::sim {
namespace {

constexpr std::uint8_t kWake = '*';
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kNak = '!';
constexpr std::uint8_t kGreetingAnswer = 'p';
constexpr int kWakeCount = 3;
constexpr int kResetDleCount = 3;
constexpr int kPatternStxCount = 4;  // one per line state of the pattern but the last
// The greeting repeats until it is answered: the program reopens the port (and drops
// what came before) between the pattern and its read.
constexpr std::chrono::milliseconds kGreetingInterval{300};
const std::vector<std::uint8_t> kGreeting{'S', 'S'};
// How long a cable woken over USB refuses the first STX before its firmware simply runs.
constexpr std::chrono::milliseconds kComingUpTime{5000};

}  // namespace

void CPpiBootMode::OnByte(std::uint8_t byte, CDeviceCore& core) {
  switch (stage_) {
    case Stage::WokenOverUsb:
      if (byte == kStx) {
        core.Line().Write(std::vector<std::uint8_t>{kNak});
        core.Trace("the first STX refused with '!': firmware runs");
        core.RequestMode(DeviceModeId::Firmware);
      }
      return;
    case Stage::Greeting:
      if (byte == kGreetingAnswer) {
        core.Trace("'p' after the greeting: firmware starts");
        core.RequestMode(DeviceModeId::Firmware);
      }
      return;
    case Stage::ResetPattern:
      if (byte == kStx && ++patternStxs_ == kPatternStxCount) {
        core.Trace("reset pattern complete: the cable restarts and greets");
        stage_ = Stage::Greeting;
        nextGreeting_ = SimClock::now() + kGreetingInterval;
      }
      return;
    case Stage::Deaf: break;
  }
  const PpiAnswer answer = core.Identity().ppiAnswer;
  if (byte == kWake && answer == PpiAnswer::Wake && ++wakeChars_ == kWakeCount) {
    // Behind the USB chip the firmware comes up while the program reopens the channel:
    // it refuses the first STX with '!' and then runs. The program takes any answer but
    // DLE as the way out of the PPI mode (a firmware that ran all along answers DLE, a
    // cable still deaf nothing).
    if (core.Identity().onUsb) {
      core.Trace("woken by '*' over USB: the firmware comes up");
      stage_ = Stage::WokenOverUsb;
      firmwareAt_ = SimClock::now() + kComingUpTime;
      return;
    }
    core.Trace("woken by '*': firmware starts");
    core.RequestMode(DeviceModeId::Firmware);
    return;
  }
  if (byte == kDle) {
    if (++resetDles_ == kResetDleCount && answer != PpiAnswer::Wake) stage_ = Stage::ResetPattern;
    return;
  }
  resetDles_ = 0;
  if (byte == kStx && answer == PpiAnswer::Nak) core.Line().Write(std::vector<std::uint8_t>{kNak});
}

void CPpiBootMode::OnIdle(CDeviceCore& core) {
  if (stage_ == Stage::Greeting && SimClock::now() >= nextGreeting_) Greet(core);
  if (stage_ == Stage::WokenOverUsb && SimClock::now() >= firmwareAt_) {
    core.Trace("no STX while coming up: firmware runs");
    core.RequestMode(DeviceModeId::Firmware);
  }
}

void CPpiBootMode::Greet(CDeviceCore& core) {
  core.Line().Write(kGreeting);
  nextGreeting_ = SimClock::now() + kGreetingInterval;
}

}  // namespace tavix::sim
