// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/port_permissions.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

// A group that cannot be looked up is shown as its decimal number, such as "986".
std::string GroupName(gid_t gid) {
  std::vector<char> buffer(4096);
  group entry {};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->gr_name;
  return std::to_string(gid);
}

}  // namespace

DeniedPorts PortsWithoutPermission(const std::map<int, std::string>& ports) {
  DeniedPorts denied;
  for (const auto& [index, path] : ports) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) continue;
    // Asked of the rights alone: opening a serial port would switch its lines.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 || errno != EACCES) continue;
    ++denied.count;
    // A node of mode 0640 is counted but names no group: joining it would still not allow writing.
    if ((info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) continue;
    const std::string group = GroupName(info.st_gid);
    if (std::find(denied.groups.begin(), denied.groups.end(), group) == denied.groups.end()) {
      denied.groups.push_back(group);
    }
  }
  return denied;
}

std::string PermissionNote(const DeniedPorts& denied) {
  if (denied.count == 0) return {};
  if (denied.groups.empty()) return FormatText(LoadText(text_ids::kPortsDenied), denied.count);
  std::string groups;
  // Two groups read as the first, the kOr text, then the second.
  for (const std::string& group : denied.groups) {
    if (!groups.empty()) groups += LoadText(text_ids::kOr);
    groups += group;
  }
  return FormatText(LoadText(text_ids::kPortsDeniedGroup), denied.count, groups.c_str());
}

}  // namespace tavix::cli
