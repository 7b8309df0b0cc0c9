// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data block of loader command 0x02 that begins a flash section.
#include <array>
#include <cstdint>
#include <span>

#include "firmware/burn_layout.h"

namespace tavix {

using SectionDescriptor = std::array<std::uint8_t, burn::kBlockSize>;

// Section address and length (least significant byte first), the 16 tag bytes given,
// zeros after them. A tag shorter than 16 bytes leaves the rest zero.
SectionDescriptor BuildSectionDescriptor(std::uint32_t address, std::uint32_t length,
                                         std::span<const std::uint8_t> tag);

}  // namespace tavix
