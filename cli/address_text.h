// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Network addresses as a technician types them on the command line and as tavix-cli
// prints them.
#include <optional>
#include <string>

#include "transport/ipv4.h"

namespace tavix::cli {

// "198.18.0.2": four decimal numbers from 0 to 255; nothing else is taken. A number
// with a leading zero is not taken either: other programs read 010 as octal 8.
std::optional<Ipv4Address> ParseIpv4Text(const std::string& text);
// True when text would be such an address but for a number with a leading zero.
bool IsIpv4WithLeadingZero(const std::string& text);

// "02:00:00:01:02:03" or "02-00-00-01-02-03": six pairs of hex digits, either case.
std::optional<MacAddress> ParseMacText(const std::string& text);

// "02:00:00:01:02:03".
std::string MacText(const MacAddress& mac);

}  // namespace tavix::cli
