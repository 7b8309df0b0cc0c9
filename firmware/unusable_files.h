// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware files of a kind that the folder holds but that cannot be used, and why:
// so that a user who put a file there learns what is wrong with it instead of reading
// "not found".
#include <string>
#include <vector>

#include "firmware/image_file.h"

namespace tavix {

struct SUnusableFile {
  std::string path;
  EImageRead read = EImageRead::kCannotOpen;
  // For kCannotOpen: the system's error number, 0 for a name that is no regular file.
  int error = 0;
};

// The kind's main image files in `folder` that are newer than the newest usable one (all
// of them when none is usable), newest first, each with why it cannot be used.
std::vector<SUnusableFile> UnusableMainFiles(const std::string& folder, int kind);

}  // namespace tavix
