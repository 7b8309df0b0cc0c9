// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every fault the simulated cable can put into a firmware burn, with what it does to
// the first update and how the cable is brought back: the table the recovery tests of
// the terminal program and of the desktop window both run through.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/device_core.h"
#include "sim/fault_injector.h"

namespace tavix::testing {

// How a cable a first update left behind is brought back.
enum class BringBack {
  kNone,          // the first update succeeded
  kResume,        // the next update goes on from the phase the journal holds
  kPowerCycle,    // the journal's phase is not where the cable is: the user power-cycles it
                  // and the recovery starts from its boot loader
  kRunsAgain,     // a power cycle brings up the untouched firmware: a plain update
};

struct SLoaderFault {
  std::string name;
  int kind;
  // The faults, set once the cable runs this program during the first update.
  sim::DeviceModeId armWhen;
  sim::FaultPlan plan;
  // The first update fails and leaves the cable in a loader (or lost).
  bool firstUpdateFails;
  // What identify reports after it, from the journal: the loader's JSON word and the
  // phase the update had reached; both empty when the first update succeeded.
  std::string leftIn;
  std::string phase;
  BringBack back = BringBack::kNone;
  // Instead of a fault: the first update is killed once this many flash blocks are
  // programmed (0: not killed).
  int killAfterBlocks = 0;
};

// Keeps the test names CTest lists short.
inline void PrintTo(const SLoaderFault& fault, std::ostream* out) { *out << fault.name; }

// Names the instances of a test over the table.
struct SFaultName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

inline std::vector<SLoaderFault> LoaderFaults() {
  using sim::DeviceModeId;
  auto plan = [](auto set) {
    sim::FaultPlan p;
    set(p);
    return p;
  };
  const auto kResume = BringBack::kResume;
  const auto kCycle = BringBack::kPowerCycle;
  const auto kAgain = BringBack::kRunsAgain;
  const auto kNone = BringBack::kNone;
  return {
      {"NakStorm", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loaderNaks = 7; }), true, "boot",
       "boot-loader-held", kResume},
      {"LostByte", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loseReceivedByte = 700; }), false, "", "",
       kNone},
      {"CorruptedByte", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.corruptReceivedByte = 700; }), false,
       "", "", kNone},
      {"LostAnswers", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loseLoaderAnswers = 5; }), true, "stub",
       "stub-started", kResume},
      {"CorruptedAnswers", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.corruptLoaderAnswers = 5; }), true,
       "stub", "stub-started", kResume},
      {"LostAnswersWhileBurning", 2, DeviceModeId::FlashLoader, plan([](auto& p) { p.loseLoaderAnswers = 3; }), true,
       "ram", "burning", kResume},
      {"RestartAtBlock", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.restartAtBlock = 100; }), false, "", "",
       kNone},
      {"PowerLossAtBlock", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.powerLossAtBlock = 200; }), true,
       "ram", "burning", kCycle},
      {"NeverBackAfterRamLoader", 2, DeviceModeId::BootLoaderHeld,
       plan([](auto& p) { p.lostAfterRamLoader = true; }), true, "stub", "stub-started", kAgain},
      {"KilledInTheBootRegion", 2, DeviceModeId::BootLoaderHeld, {}, true, "ram", "burning", kResume, 10},
      {"KilledInALaterSection", 2, DeviceModeId::BootLoaderHeld, {}, true, "ram", "burning", kResume, 700},
      {"Kind1NakStorm", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loaderNaks = 4; }), true, "block",
       "burning", kResume},
      {"Kind1LostAnswers", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loseLoaderAnswers = 4; }), true,
       "block", "burning", kResume},
      {"Kind1CorruptedByte", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.corruptReceivedByte = 300; }),
       false, "", "", kNone},
      {"Kind1RestartAtBlock", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.restartAtBlock = 100; }), false,
       "", "", kNone},
      {"Kind1PowerLossAtBlock", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.powerLossAtBlock = 100; }),
       false, "", "", kNone},
  };
}

}  // namespace tavix::testing
