// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bytes as lower-case hex digits without separators, the way the settings file keeps
// the service password's salt and hash and the exchange trace writes frames.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

void AppendHexText(std::string& out, std::span<const std::uint8_t> bytes);
std::string HexText(std::span<const std::uint8_t> bytes);

// Two hex digits per byte (either case), nothing else; empty text is refused.
bool ParseHexText(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace tavix
