// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/named_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/settings_file.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

// Only the presence of the optional is tested, so an empty command-line value still wins over the
// environment. The variable pointer is kept as it is and must outlive the result.
std::optional<NamedPath> Named(const std::optional<std::string>& commandLine,
                               const std::optional<std::string>& fromEnvironment, const char* variable) {
  if (commandLine) return NamedPath{*commandLine, nullptr};
  if (fromEnvironment) return NamedPath{*fromEnvironment, variable};
  return std::nullopt;
}

std::optional<std::string> FirmwareFolderFromEnvironment() {
  // A variable set to empty text counts as not set.
  if (const char* value = std::getenv(kFirmwareDirVariable); value && *value) return std::string(value);
  return std::nullopt;
}

// The system's reason why path cannot be opened for reading; none when it can. A
// FIFO is opened without waiting for its writer: only the reading waits for that.
std::optional<int> OpenError(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
  if (fd < 0) return errno;
  struct stat info {};
  // errno is taken before close, which may overwrite it.
  const int error = ::fstat(fd, &info) != 0 ? errno : 0;
  ::close(fd);
  if (error != 0) return error;
  // Opening a folder with O_RDONLY succeeds, so a folder named as a file is caught here; with
  // O_DIRECTORY, open itself already fails on anything but a folder.
  if ((flags & O_DIRECTORY) == 0 && S_ISDIR(info.st_mode)) return EISDIR;
  return std::nullopt;
}

// The two texts take different arguments: path, variable and reason when a variable named the
// path, otherwise path and reason.
std::string Problem(const NamedPath& named, int textId, int fromVariableTextId, int error) {
  const char* reason = std::strerror(error);
  if (named.variable) return FormatText(LoadText(fromVariableTextId), named.path.c_str(), named.variable, reason);
  return FormatText(LoadText(textId), named.path.c_str(), reason);
}

}  // namespace

std::optional<NamedPath> NamedSettingsFile(const std::optional<std::string>& commandLine) {
  return Named(commandLine, SettingsPathFromEnvironment(), kSettingsFileVariable);
}

std::optional<NamedPath> NamedFirmwareFolder(const std::optional<std::string>& commandLine) {
  return Named(commandLine, FirmwareFolderFromEnvironment(), kFirmwareDirVariable);
}

std::optional<std::string> SettingsFileProblem(const NamedPath& file) {
  const std::optional<int> error = OpenError(file.path, 0);
  if (!error) return std::nullopt;
  return Problem(file, text_ids::kSettingsUnreadable, text_ids::kSettingsUnreadableFromVariable, *error);
}

std::string SettingsReadProblem(const NamedPath& file) {
  // No error number is passed in, so the reason shown is the system's text for EIO.
  return Problem(file, text_ids::kSettingsUnreadable, text_ids::kSettingsUnreadableFromVariable, EIO);
}

std::optional<std::string> FirmwareFolderProblem(const NamedPath& folder) {
  // Listing the folder needs it opened for reading; reading its files needs it entered.
  std::optional<int> error = OpenError(folder.path, O_DIRECTORY);
  // AT_EACCESS tests the effective user, as open does; without it the real user's rights would
  // count. An error from the opening is kept.
  if (!error && ::faccessat(AT_FDCWD, folder.path.c_str(), X_OK, AT_EACCESS) != 0) error = errno;
  if (!error) return std::nullopt;
  return Problem(folder, text_ids::kFirmwareFolderUnusable, text_ids::kFirmwareFolderUnusableFromVariable, *error);
}

}  // namespace tavix
