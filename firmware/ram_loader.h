// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The RAM loader as it goes to the device: the channel's loader parameters written into
// it, then the used part scrambled with the shared key.
#include <cstdint>
#include <vector>

namespace tavix {

class CChannel;

// Writes the channel's loader parameter block at 0x2FD8 and XORs bytes 0 to 0x2FFF with
// the scrambling key, in place. False (nothing changed) when the image is shorter than
// 0x3000 bytes.
bool PrepareRamLoader(std::vector<std::uint8_t>& loader, CChannel& channel);

}  // namespace tavix
