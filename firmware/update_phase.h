// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far an update has brought a device, and where an update starts. The burn reports
// each phase as it reaches it; the session keeps them on the disk, so that an update cut
// off by a crash, a kill or a power cut resumes from the phase it had reached instead
// of guessing by what a loader answers.
#include <functional>

namespace tavix {

// The phases of an update in the order it passes them.
enum class UpdatePhase {
  kRestartSent,       // the firmware was told to restart into its loader
  kBootLoaderHeld,    // the boot loader greeted and was held: it takes the stub
  kStubStarted,       // the stub runs in the device's memory: it takes the RAM loader
  kRamLoaderRunning,  // the RAM loader runs and was told to go on: it takes sections
  kBurning,           // sections (kind 1: blocks) are being written
  kEnded,             // the update came to its end
};

// Told of every phase an update reaches, before the device is asked for the next.
// `detail` is the RAM loader's line rate for kRamLoaderRunning (0 where the line has
// no rate), the section under way for kBurning, else -1.
class IUpdatePhases {
 public:
  virtual ~IUpdatePhases() = default;
  virtual void Reached(UpdatePhase phase, int detail) = 0;
};

// Where an update starts.
struct SUpdateStart {
  enum class From {
    kFirmware,    // the firmware runs: restart it into its loader
    kPhase,       // an earlier update left the device at `phase` (and `section`)
    kPowerCycle,  // the user power-cycles the device: its boot loader greets anew
  };
  From from = From::kFirmware;
  UpdatePhase phase = UpdatePhase::kRestartSent;
  int section = -1;
  // For kPowerCycle: how long the greeting is waited for, and whether the user gave up
  // (asked between reads).
  int greetingWaitMs = 0;
  std::function<bool()> givenUp;
  // For kPowerCycle: told, on the update's thread, once the boot loader has greeted and
  // is held; giving up is no longer possible from then on.
  std::function<void()> greeted;
};

}  // namespace tavix
