// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Serial ports this user may not open. A search skips a port it cannot open as if
// nothing were there, so a user without the rights would see "no device found" and
// never learn why; the search says it once, with the group that gives the right.
#include <map>
#include <string>
#include <vector>

namespace tavix::cli {

struct DeniedPorts {
  int count = 0;
  // The groups that own those device nodes and may read and write them, each once.
  std::vector<std::string> groups;
};

// The device paths of the table (COM index -> path) that exist but that this user may
// not open for reading and writing.
DeniedPorts PortsWithoutPermission(const std::map<int, std::string>& ports);

// The line that tells it; empty when every port may be opened.
std::string PermissionNote(const DeniedPorts& denied);

}  // namespace tavix::cli
