// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/section_descriptor.h"

#include <algorithm>

namespace tavix {
namespace {

void PutLittleEndian32(SectionDescriptor& d, std::size_t offset, std::uint32_t value) {
  // The lowest byte goes first: 0x00020000 is stored as 00 00 02 00.
  for (std::size_t i = 0; i < 4; ++i) d[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

SectionDescriptor BuildSectionDescriptor(std::uint32_t address, std::uint32_t length,
                                         std::span<const std::uint8_t> tag) {
  SectionDescriptor d{};
  PutLittleEndian32(d, burn::kDescriptorAddress, address);
  PutLittleEndian32(d, burn::kDescriptorLength, length);
  // A longer tag is cut to its field.
  std::copy_n(tag.begin(), std::min(tag.size(), burn::kDescriptorTagSize), d.begin() + burn::kDescriptorTag);
  return d;
}

}  // namespace tavix
