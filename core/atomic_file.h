// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file that is replaced whole or not at all: a crash, a kill or a power cut at any
// moment leaves either the old contents or the new, never a part. What the program
// keeps about a device it may have left half-done (the update journal, the settings
// backups) is written this way.
#include <sys/types.h>

#include <string>

namespace tavix {

// Makes every missing folder of dir with the given mode (existing ones are left as
// they are). False with the folder and the reason when one cannot be made.
bool MakeFolders(const std::string& dir, mode_t mode, std::string* error);

// Writes text to a new file beside path, syncs it, renames it over path and syncs the
// folder. The file gets mode (subject to nothing: the umask does not widen or narrow
// it). False with the path and the reason when any step failed: before the rename path
// is as it was and no temporary file is left behind; a failed sync of the folder after
// it leaves the new contents in place, but not yet sure to survive a power cut.
bool ReplaceFileWhole(const std::string& path, const std::string& text, mode_t mode, std::string* error);

}  // namespace tavix
