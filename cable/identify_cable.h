// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who answers on a serial or USB port: a running cable by its reply to 'V'. A port
// where nothing answers gets nothing else: an unrelated device there must not see
// loader bytes. Only where the program itself left a cable waiting in a loader (its
// update journal says so) is the port listed with that cable, from the journal's word.
#include <optional>
#include <string>

#include "cable/device_identity.h"
#include "transport/port_info.h"

namespace tavix {

// What the program recorded of an update that stopped on a port with its device in a
// loader.
struct SLeftInLoader {
  int kind = kKindUnknown;
  LoaderState loader = LoaderState::kBootLoader;
  std::string phase;  // the phase the update had reached, in the journal's words
  std::string since;  // when it reached it, ISO 8601 UTC
};

// The session installs where that is looked up; without it a silent port holds nothing.
using LeftInLoaderLookup = std::optional<SLeftInLoader> (*)(const CPortInfo& port);
bool RegisterLeftInLoaderLookup(LeftInLoaderLookup lookup);
std::optional<SLeftInLoader> LookUpLeftInLoader(const CPortInfo& port);

// `believedKind` is the kind the port held before (the unknown device for a port
// probed for the first time); the kind table says what a reply that is not extended
// means for it. Nothing when no cable answers and none was left in a loader there. The
// port is closed again afterwards.
std::optional<SDeviceIdentity> IdentifyCable(const CPortInfo& port, int believedKind);

}  // namespace tavix
