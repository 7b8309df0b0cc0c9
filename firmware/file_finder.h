// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the firmware files of a device kind in the firmware folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// The file name pattern of a kind's file (index 0 main image, 1 boot loader, 2 RAM
// loader, 3 version history), or an empty text when the kind has no such file. Patterns
// match without regard to letter case; '*' stands for any run of characters.
std::string_view FirmwareFilePattern(int kind, int index);

// The full path of the kind's file of this index in `folder` (ending in '/'), or an
// empty text when no file matches the pattern.
//
// Among several matches the newest wins: a match replaces the current choice when its
// name without extension is at least 3 characters long, the third-last of them is a
// decimal digit, and its last three characters compare greater (byte by byte, ignoring
// letter case) than those of the current choice. The search for a main image starts
// from "mpiv000" (version 0.00), so when nothing beats that the result is
// folder + "mpiv000", a file that is not there. Ties keep the match that comes first in
// name order.
//
// For index 0, *version receives the version read from the last three characters of
// the chosen name (each decimal digit counts, weighted 256, 16 and 1) when it is above 0;
// otherwise *version is left as it is. The chosen file keeps the letter case it has on
// disk, since the file system tells names apart by case.
std::string FindFirmwareFile(const std::string& folder, int kind, int index, std::uint32_t* version);

// The kind's main image files in `folder`, newest first by the rule above (only names
// that beat "mpiv000"; of two with the same version the one first in name order comes
// first): where the newest cannot be used, the next one is the choice.
std::vector<std::string> MainFileCandidates(const std::string& folder, int kind);
// The version a main image file's name gives (0 when it gives none).
std::uint32_t MainFileVersion(const std::string& path);

// The newest file of `folder` whose name matches `pattern`, by the rule above, starting
// from the stem `startStem` (so folder + startStem when no match beats it); an empty
// text when nothing matches the pattern at all.
std::string FindNewestFile(const std::string& folder, const std::string& pattern, std::string_view startStem);

}  // namespace tavix
