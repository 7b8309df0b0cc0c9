// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/hex_text.h"

#include <charconv>

namespace tavix {

void AppendHexText(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.reserve(out.size() + 2 * bytes.size());
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
}

std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string out;
  AppendHexText(out, bytes);
  return out;
}

bool ParseHexText(std::string_view text, std::vector<std::uint8_t>& out) {
  if (text.empty() || text.size() % 2 != 0) return false;
  // Text of a wrong length leaves out untouched; after a bad digit it holds the bytes parsed
  // before it.
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    std::uint8_t value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    // For "4g" the conversion succeeds with 4 but stops one character early, so the end must be
    // checked too.
    if (ec != std::errc() || end != text.data() + i + 2) return false;
    out.push_back(value);
  }
  return true;
}

}  // namespace tavix
