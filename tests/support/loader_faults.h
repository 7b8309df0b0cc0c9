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

struct SLoaderFault {
  std::string name;
  int kind;
  // The faults, set once the cable runs this program during the first update.
  sim::DeviceModeId armWhen;
  sim::FaultPlan plan;
  // The first update fails and leaves the cable in a loader (or lost).
  bool firstUpdateFails;
  // What identify reports after it: the loader's JSON word, "" for the firmware
  // running again (the stub is started from address 0 by the probe), or "lost" for
  // a cable that answers nothing until its power is cycled.
  std::string leftIn;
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
  return {
      {"NakStorm", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loaderNaks = 7; }), true, "boot"},
      {"LostByte", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loseReceivedByte = 700; }), false, ""},
      {"CorruptedByte", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.corruptReceivedByte = 700; }), false,
       ""},
      {"LostAnswers", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loseLoaderAnswers = 5; }), true, ""},
      {"CorruptedAnswers", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.corruptLoaderAnswers = 5; }), true,
       ""},
      {"LostAnswersWhileBurning", 2, DeviceModeId::FlashLoader, plan([](auto& p) { p.loseLoaderAnswers = 3; }), true,
       "ram"},
      {"RestartAtBlock", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.restartAtBlock = 100; }), false, ""},
      {"PowerLossAtBlock", 2, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.powerLossAtBlock = 200; }), true,
       "boot"},
      {"NeverBackAfterRamLoader", 2, DeviceModeId::BootLoaderHeld,
       plan([](auto& p) { p.lostAfterRamLoader = true; }), true, "lost"},
      {"Kind1NakStorm", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loaderNaks = 4; }), true, "block"},
      {"Kind1LostAnswers", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.loseLoaderAnswers = 4; }), true,
       "block"},
      {"Kind1CorruptedByte", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.corruptReceivedByte = 300; }),
       false, ""},
      {"Kind1RestartAtBlock", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.restartAtBlock = 100; }), false,
       ""},
      {"Kind1PowerLossAtBlock", 1, DeviceModeId::BootLoaderHeld, plan([](auto& p) { p.powerLossAtBlock = 100; }),
       false, ""},
  };
}

}  // namespace tavix::testing
