// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/firmware_folder.h"

#include <filesystem>
#include <mutex>

#include "core/paths.h"

namespace tavix {
namespace {

constexpr char kFolderName[] = "BS";
constexpr char kInstalledProgramFolder[] = "bin";
constexpr char kInstalledDataFolder[] = "share/tavix";

std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}
std::string& FolderOverride() {
  static std::string dir;
  return dir;
}

std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool IsDirectory(const std::filesystem::path& path) {
  // With an error code, a missing or unreadable path counts as no directory instead of throwing.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string FirmwareDirectory() {
  {
    std::lock_guard lock(FolderMutex());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  std::filesystem::path program = ProgramDirectory();
  std::filesystem::path beside = program / kFolderName;
  if (IsDirectory(beside)) return WithSlash(beside.string());

  // For "/usr/bin/" this gives "/usr/bin", whose last part is "bin"; the installed folder is then
  // "/usr/share/tavix/BS".
  std::filesystem::path programFolder = program.parent_path();  // drops the trailing '/'
  if (programFolder.filename() == kInstalledProgramFolder) {
    std::filesystem::path installed = programFolder.parent_path() / kInstalledDataFolder / kFolderName;
    if (IsDirectory(installed)) return WithSlash(installed.string());
  }
  return WithSlash(beside.string());
}

void SetFirmwareDirectory(const std::string& dir) {
  std::lock_guard lock(FolderMutex());
  // An empty text must stay empty, since WithSlash would turn it into "/" and override the rules.
  FolderOverride() = dir.empty() ? dir : WithSlash(dir);
}

}  // namespace tavix
