// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps what it learns about devices (the update history and
// journal, the settings backups), and the UTC times it stamps them with.
#include <optional>
#include <string>
#include <vector>

namespace tavix {

// $XDG_STATE_HOME/tavix, by default ~/.local/state/tavix; empty when neither variable
// leads anywhere. A relative XDG_STATE_HOME is ignored, as for every XDG variable.
std::string TavixStateFolder();

// Now in ISO 8601, UTC: 2026-12-15T20:49:58Z, or with milliseconds
// 2026-12-15T20:49:58.123Z.
std::string UtcTimeText();
std::string UtcTimeTextWithMilliseconds();

// The paths of the files in folder whose names end with ending (longer than it), in no
// particular order; none when the folder cannot be read.
std::vector<std::string> FilesEndingIn(const std::string& folder, const std::string& ending);
// The whole contents of a file; none when it cannot be read, with the path and the
// reason in error, which stays empty for a file that does not exist.
std::optional<std::string> ReadFileText(const std::string& path, std::string* error);

}  // namespace tavix
