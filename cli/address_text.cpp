// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/address_text.h"

#include <cctype>
#include <cstdio>

namespace tavix::cli {
namespace {

std::optional<Ipv4Address> ParseIpv4(const std::string& text, bool leadingZeros) {
  Ipv4Address address{};
  std::size_t at = 0;
  for (std::size_t part = 0; part < address.size(); ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    unsigned value = 0;
    std::size_t digits = 0;
    // Three digits at most keep value below 1000; a fourth digit then fails the check for the dot
    // or the end.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 3) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    // A single "0" passes, "010" does not.
    if (!leadingZeros && digits > 1 && text[at - digits] == '0') return std::nullopt;
    address[part] = static_cast<std::uint8_t>(value);
  }
  if (at != text.size()) return std::nullopt;
  return address;
}

}  // namespace

std::optional<Ipv4Address> ParseIpv4Text(const std::string& text) { return ParseIpv4(text, false); }

bool IsIpv4WithLeadingZero(const std::string& text) { return !ParseIpv4(text, false) && ParseIpv4(text, true); }

std::optional<MacAddress> ParseMacText(const std::string& text) {
  MacAddress mac{};
  // Six pairs and five separators, all of one kind.
  if (text.size() != 17) return std::nullopt;
  // The length check above must come first, since it makes every index used below valid.
  const char separator = text[2];
  if (separator != ':' && separator != '-') return std::nullopt;
  for (std::size_t i = 0; i < mac.size(); ++i) {
    // Pairs start at 0, 3, up to 15, each with its separator just before it.
    const std::size_t at = i * 3;
    if (i > 0 && text[at - 1] != separator) return std::nullopt;
    unsigned value = 0;
    for (std::size_t k = 0; k < 2; ++k) {
      const int c = std::tolower(static_cast<unsigned char>(text[at + k]));
      if (!std::isxdigit(c)) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
    }
    mac[i] = static_cast<std::uint8_t>(value);
  }
  return mac;
}

std::string MacText(const MacAddress& mac) { return ToText(mac); }

}  // namespace tavix::cli
