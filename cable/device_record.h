// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program knows about one found device.
#include <cstdint>
#include <string>

#include "transport/port_info.h"

namespace tavix {

enum DeviceKind : std::int32_t {
  kKindUnknown = 0,
  kKindFinch = 1,
  kKindHeron = 2,
  kKindOsprey = 3,
  kKindMerlin = 4,
  kKindPlover = 5,
  kKindEgret = 6,
  kKindWren = 7,
  kKindKestrel = 8,
};
inline constexpr int kKindCount = 9;
// Cables have no name of their own; LAN adapters report one.
inline constexpr char kDefaultDeviceName[] = "--------";
inline constexpr int kKindNameTextBase = 1500;  // text id of a kind's name: base + kind

// Where a device whose firmware does not answer waits. A cable whose update failed
// stays in one of its loaders until an update brings it back.
enum class LoaderState : std::int32_t {
  kNone = 0,     // the firmware runs (or nothing answers)
  kBootLoader,   // the boot loader, held: takes the stub and configuration reads
  kLoaderStub,   // the stub the boot loader started: takes the RAM loader
  kRamLoader,    // the RAM loader: takes flash sections and configuration reads
  kBlockLoader,  // kind 1's loader: takes 128-byte blocks
};

struct CDeviceRecord {
  std::int32_t kind = kKindUnknown;
  std::uint32_t version = 0;         // three packed decimal digits: 0x123 is 1.23
  std::int32_t updateAvailable = 0;  // the catalogue holds newer firmware
  std::int32_t busy = 0;             // an update of this device runs
  std::string name = kDefaultDeviceName;
  CPortInfo port;
  LoaderState loader = LoaderState::kNone;  // version is 0 while a loader waits

  friend bool operator==(const CDeviceRecord& a, const CDeviceRecord& b) {
    return a.port == b.port && a.kind == b.kind && a.version == b.version && a.name == b.name &&
           a.loader == b.loader;
  }
};

}  // namespace tavix
