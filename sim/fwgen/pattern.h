// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixed pseudo-random byte pattern named by a label, so that every generated image is
// the same on every run and different images differ.
#include <cstdint>
#include <span>
#include <string_view>

namespace tavix::fwgen {

void FillPattern(std::string_view label, std::span<std::uint8_t> out);

}  // namespace tavix::fwgen
