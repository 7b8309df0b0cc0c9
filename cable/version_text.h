// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a packed firmware version is written: three decimal digits in the low 12 bits.
#include <cstdint>
#include <string>

namespace tavix {

// "%1d.%1d%1d" of a packed version: (v >> 8) & 15, (v >> 4) & 15, v & 15.
std::string FormatFirmwareVersion(std::uint32_t version);

}  // namespace tavix
