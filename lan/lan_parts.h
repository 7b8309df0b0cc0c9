// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavix {

// Gives the layers below what they reach of the LAN adapters only through a slot: the
// channel class of the LAN port kind, the adapters' probe of a search and the datagram
// that prepares an adapter for its update.
void RegisterLanParts();

}  // namespace tavix
