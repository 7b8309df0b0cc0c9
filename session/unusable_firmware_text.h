// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware files of a device's kind that cannot be used, named with the reason in
// the user's language: for the terminal's lines and failures and the window's tooltip.
#include <string>
#include <vector>

namespace tavix {

struct UnusableFirmwareFile {
  std::string path;
  std::string reason;  // in the user's language
};

// The kind's main image files in the firmware folder that are newer than the one it
// uses (all of them when it has none), newest first.
std::vector<UnusableFirmwareFile> UnusableFirmwareFiles(int kind);
// "PATH cannot be used: REASON" for each, joined by "; "; empty for none.
std::string UnusableFirmwareText(const std::vector<UnusableFirmwareFile>& files);

}  // namespace tavix
