#pragma once
// Which loader waits on a port whose firmware does not answer. A cable whose update
// failed stays in one of its loaders, and the loaders do not speak the command
// protocol: without this look a search, identify or update would never find it again.
#include <cstdint>
#include <span>

#include "cable/cable_link.h"
#include "cable/device_record.h"
#include "cable/link_protocol.h"

namespace tavix {

struct LoaderFinding {
  LoaderState state = LoaderState::kNone;
  int kind = kKindUnknown;     // unknown where the loader cannot tell
  int loaderMode = 0;          // the channel's loader mode at which it answered
  bool identityRead = false;   // the configuration image and boot identity were filled
};

// Looks for each loader in turn on the link's channel (opened and closed here; its
// loader mode is 0 afterwards). It writes no flash and starts nothing: every loader
// stays where it was, except that a boot loader still waiting for 'b' is held and a
// kind-1 loader waiting for the block count is given it. Where the loader reads
// configuration memory, the kind comes from the hardware type and the configuration
// image and boot identity are read into the spans.
LoaderFinding ProbeLoader(CCableLink& link, std::span<std::uint8_t, link::kConfigImageSize> configImage,
                          std::span<std::uint8_t, link::kBootIdentitySize> bootIdentity);
// The same without keeping what was read.
LoaderFinding ProbeLoader(CCableLink& link);

// Starts the firmware from the RAM loader or the stub found by a probe (loader
// command 0x04 at address 0; the device restarts). The channel is closed afterwards.
void StartFirmwareFromLoader(CCableLink& link, const LoaderFinding& finding);

}  // namespace tavix
