// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The countries of the GSM/ISDN/SMS page's country list and the country codes the
// modem firmware takes for them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavix {

inline constexpr int kCountryCount = 239;
inline constexpr int kGermanyIndex = 80;
inline constexpr int kUnitedStatesIndex = 222;

// "Germany(DE)" for 80; empty outside the list.
std::string_view CountryName(int index);
// The country's code before the area's subtraction of 4; none outside the list.
std::optional<std::uint8_t> CountryCode(int index);
// The country a code (after adding the 4 back) stands for; Germany for every code the
// table does not name.
int CountryOfCode(std::uint8_t code);

}  // namespace tavix
