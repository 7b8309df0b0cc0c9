// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file and the firmware folder a user names for a run: on the command
// line, or else through the environment. Both front ends take them here, so that a
// name is read the same way and a name that cannot be used is refused the same way,
// instead of the program quietly going on with its defaults.
#include <optional>
#include <string>

namespace tavix {

// The environment variable that names another firmware folder than "BS" beside the
// program (a technician's own folder, the demo's generated one).
inline constexpr char kFirmwareDirVariable[] = "TAVIX_FIRMWARE_DIR";

struct NamedPath {
  std::string path;
  // The environment variable that named it; null when the command line did.
  const char* variable = nullptr;
};

// The command line's file, else the one TAVIX_CONFIG names; none when neither does.
std::optional<NamedPath> NamedSettingsFile(const std::optional<std::string>& commandLine);
// The command line's folder, else the one TAVIX_FIRMWARE_DIR names; none when neither does.
std::optional<NamedPath> NamedFirmwareFolder(const std::optional<std::string>& commandLine);

// Why the program cannot use it, as the one line to show (naming the variable when it
// came from the environment); none when it can. A settings file must open for reading
// and not be a folder: an empty file is fine and holds the defaults. A firmware folder
// must be a folder whose files can be listed and read.
std::optional<std::string> SettingsFileProblem(const NamedPath& file);
std::optional<std::string> FirmwareFolderProblem(const NamedPath& folder);
// The line for a settings file that opened but could not be read to its end.
std::string SettingsReadProblem(const NamedPath& file);

}  // namespace tavix
