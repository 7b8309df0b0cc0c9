// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/identify_cable.h"

#include <atomic>

#include "cable/cable_link.h"
#include "cable/kind_profiles.h"

namespace tavix {
namespace {

SDeviceIdentity RunningCable(CCableLink& link, const CPortInfo& port, int believedKind, int version, bool extended) {
  SDeviceIdentity found;
  found.record.port = port;
  found.record.version = static_cast<std::uint32_t>(version);
  found.record.loader = LoaderState::kNone;
  if (extended) {
    found.record.kind = KindOfHardwareType(link.ReadHardwareType());
    // A device whose identity cannot be read is still listed, with what was read.
    link.ReadIdentity(found.configImage, found.bootIdentity);
  } else {
    found.record.kind = ProfileOf(believedKind).defaultKind;
  }
  found.firmwareKind = FirmwareKindOf(found.record.kind);
  return found;
}

SDeviceIdentity CableInLoader(const CPortInfo& port, const SLeftInLoader& left) {
  SDeviceIdentity found;
  found.record.port = port;
  found.record.version = 0;
  found.record.loader = left.loader;
  found.record.kind = IsKnownKind(left.kind) ? left.kind : kKindUnknown;
  found.firmwareKind = FirmwareKindOf(found.record.kind);
  found.interruptedPhase = left.phase;
  found.interruptedAt = left.since;
  return found;
}

std::atomic<LeftInLoaderLookup>& LookupSlot() {
  static std::atomic<LeftInLoaderLookup> slot{nullptr};
  return slot;
}

}  // namespace

bool RegisterLeftInLoaderLookup(LeftInLoaderLookup lookup) {
  LookupSlot() = lookup;
  return true;
}

std::optional<SLeftInLoader> LookUpLeftInLoader(const CPortInfo& port) {
  const LeftInLoaderLookup lookup = LookupSlot().load();
  return lookup ? lookup(port) : std::nullopt;
}

std::optional<SDeviceIdentity> IdentifyCable(const CPortInfo& port, int believedKind) {
  CCableLink link;
  if (!link.Attach(port)) return std::nullopt;
  int version = 0;
  bool extended = false;
  if (link.QueryVersion(&version, &extended)) return RunningCable(link, port, believedKind, version, extended);
  const std::optional<SLeftInLoader> left = LookUpLeftInLoader(port);
  if (!left) return std::nullopt;
  return CableInLoader(port, *left);
}

}  // namespace tavix
