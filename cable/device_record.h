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

struct CDeviceRecord {
  std::int32_t kind = kKindUnknown;
  std::uint32_t version = 0;         // three packed decimal digits: 0x123 is 1.23
  std::int32_t updateAvailable = 0;  // the catalogue holds newer firmware
  std::int32_t busy = 0;             // an update of this device runs
  std::string name = kDefaultDeviceName;
  CPortInfo port;

  friend bool operator==(const CDeviceRecord& a, const CDeviceRecord& b) {
    return a.port == b.port && a.kind == b.kind && a.version == b.version && a.name == b.name;
  }
};

}  // namespace tavix
