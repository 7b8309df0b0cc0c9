// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The configuration a loader serves. A device that an update left in its boot loader or
// its RAM loader answers the loader's block read of the first configuration copy; that
// is how an update that goes on from there sees that the device still waits where the
// journal says, of which kind it is, and which settings its new configuration keeps.
#include <cstdint>
#include <span>

#include "cable/cable_link.h"
#include "cable/link_protocol.h"

namespace tavix {

// Reads configuration copy 1 through the loader on the link's open channel. False when
// any block was not served.
bool ReadConfigThroughLoader(CCableLink& link, std::span<std::uint8_t, link::kConfigImageSize> configImage);

// The kind the hardware type in a configuration image names (unknown for none).
int KindOfConfigImage(std::span<const std::uint8_t, link::kConfigImageSize> configImage);

}  // namespace tavix
