#pragma once
// What identifying a port tells about the device there, as a plain value: the record,
// the kind whose firmware fits it, its configuration image and its boot identity. The
// loader a silent device waits in is part of the record.
#include <array>
#include <cstdint>

#include "cable/device_record.h"
#include "cable/kind_profiles.h"
#include "cable/link_protocol.h"

namespace tavix {

struct SDeviceIdentity {
  CDeviceRecord record;
  // The kind whose firmware the catalogue is asked for (unknown for a kind outside the
  // table).
  int firmwareKind = kKindUnknown;
  // Zero until read: the configuration fields a new image carries over then stay 0.
  std::array<std::uint8_t, link::kConfigImageSize> configImage{};
  std::array<std::uint8_t, link::kBootIdentitySize> bootIdentity{};
};

// The kind of the firmware a record of this kind takes: the kind itself where the
// table knows it.
constexpr int FirmwareKindOf(int kind) { return IsKnownKind(kind) ? kind : kKindUnknown; }

// A device of a kind with nothing else known about it (a number outside the table:
// the unknown device).
inline SDeviceIdentity IdentityOfKind(int kind) {
  SDeviceIdentity identity;
  identity.record.kind = IsKnownKind(kind) ? kind : kKindUnknown;
  return identity;
}

// How far a probe goes on a port.
struct SProbeSwitches {
  // A port whose firmware does not answer may hold a cable waiting in one of its
  // loaders; looking for them sends loader frames at two line speeds.
  bool mayProbeLoaders = true;
};

}  // namespace tavix
