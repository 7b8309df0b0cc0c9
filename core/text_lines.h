// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cutting a text into the lines a list shows.
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// Every carriage return or line feed ends a line; empty pieces are dropped, so
// "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> SplitDisplayLines(std::string_view text);

}  // namespace tavix
