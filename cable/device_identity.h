// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What identifying a port tells about the device there, as a plain value: the record,
// the kind whose firmware fits it, its configuration image and its boot identity. The
// loader a silent device waits in is part of the record.
#include <array>
#include <cstdint>
#include <string>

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
  // For a device an update left in a loader: the phase that update had reached, in
  // the journal's words, and when (ISO 8601 UTC); empty otherwise.
  std::string interruptedPhase;
  std::string interruptedAt;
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


}  // namespace tavix
