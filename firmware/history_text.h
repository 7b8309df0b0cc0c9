// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of changes shown for an update, built from a kind's version history file.
//
// A section of the file looks like this:
//   Version 1.12            a line starting with "Version", then the version d.dd
//   Datum: 12.03.2019       a line starting with "Datum", then the date
//   ====                    a line starting with "="
//   text lines              lines starting with "+" are internal and left out
//   ====                    a closing line starting with "="
// The section text of a version is "\n \nV 1.12 - 12.03.2019\n \n" followed by its
// text lines. A section that breaks off early keeps what it had: without its "Datum"
// line it is only "\n \nV 1.12 - ".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// The lines of a history file as they are read: line ends CR LF become LF (the files come
// from Windows), each line keeps its line end, and a line longer than 1023 characters is
// read as several lines. Every other byte stays: a zero byte in a damaged file neither
// ends its line nor joins it to the next, and each front end shows it its own way.
std::vector<std::string> SplitHistoryLines(std::string_view content);

// The section text of version v (packed, 0x112 = 1.12); empty when there is none. When
// a version has several sections, the last one counts.
std::string HistorySectionOf(const std::vector<std::string>& lines, std::uint32_t v);

// The section texts of the versions from + 1 to `to`, in this order (from = to = 0
// stands for 256 and 274). Values that are no packed decimal digits find no section.
std::string HistoryTextOf(const std::vector<std::string>& lines, std::uint32_t from, std::uint32_t to);

// Reads a history file; false (and nothing read) for a missing, unreadable or
// implausibly large file.
bool ReadHistoryFile(const std::string& path, std::string* content);

}  // namespace tavix
