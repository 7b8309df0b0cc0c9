// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/tavix_app.h"

namespace tavix {
namespace {

// The mutex and the string are created on first use, so they also work when called during static
// initialisation.
std::mutex& DirMutex() {
  static std::mutex m;
  return m;
}
std::string& DirOverride() {
  static std::string dir;
  return dir;
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string ProgramDirectory() {
  {
    // The string is copied while the lock is held; the lock is released before the link is read.
    std::lock_guard lock(DirMutex());
    if (!DirOverride().empty()) return DirOverride();
  }
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return WithSlash(exe.parent_path().string());
}

std::string ProgramPath() {
  // The override does not apply here: this names the real executable, or plain "tavix" when the
  // link cannot be read.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("tavix") : exe.string();
}

void SetProgramDirectory(const std::string& dir) {
  std::lock_guard lock(DirMutex());
  // An empty folder removes the override. It must bypass WithSlash, which would turn it into "/",
  // the root folder.
  DirOverride() = dir.empty() ? dir : WithSlash(dir);
}

std::string FileNamePart(const std::string& name) {
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string ProgramFilePath(const std::string& name) {
  if (name.find_first_of("\\/") != std::string::npos) {
    std::string relative = name.substr(1);
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    return ProgramDirectory() + relative;
  }
  return ProgramDirectory() + FileNamePart(name);
}

std::string FirmwareFilePath(const std::string& name, int useBsDirectory) {
  std::string dir;
  if (useBsDirectory == 1) {
    auto given = TheApp().CommandLine().LanFirmwareDirectory();
    dir = given ? WithSlash(*given) : ProgramDirectory() + "BS/";
  } else {
    dir = ProgramDirectory();
  }
  return dir + FileNamePart(name);
}

bool FileExists(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return static_cast<bool>(in) && !std::filesystem::is_directory(path);
}

bool IsWow64() { return false; }

}  // namespace tavix
