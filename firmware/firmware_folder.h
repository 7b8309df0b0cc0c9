// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder the firmware catalogue searches for the firmware files of every kind.
#include <string>

namespace tavix {

// The firmware folder, always ending in '/':
// 1. the folder given to SetFirmwareDirectory, if any;
// 2. else "BS" beside the program, when that folder exists;
// 3. else, for a program installed as <prefix>/bin/tavix..., <prefix>/share/tavix/BS
//    when that folder exists;
// 4. else "BS" beside the program (which then finds nothing).
// The -BS= command-line option is not this folder: it names the LAN firmware folder.
std::string FirmwareDirectory();

// Points the catalogue at another folder (a command-line option, a test, the demo).
// An empty text goes back to the rules above. Safe to call from any thread.
void SetFirmwareDirectory(const std::string& dir);

}  // namespace tavix
