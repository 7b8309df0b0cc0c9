#pragma once
// Who answers on a serial or USB port: a running cable by its reply to 'V', or, where
// nothing answers and the switches allow it, a cable waiting in one of its loaders.
#include <optional>

#include "cable/device_identity.h"
#include "transport/port_info.h"

namespace tavix {

// `believedKind` is the kind the port held before (the unknown device for a port
// probed for the first time); the kind table says what a reply that is not extended
// means for it. Nothing when no cable answers. The port is closed again afterwards.
std::optional<SDeviceIdentity> IdentifyCable(const CPortInfo& port, int believedKind, const SProbeSwitches& switches);

}  // namespace tavix
