// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings a command is about to change, read from the device into a backup, and
// a backup's parts written back. Parts are named "page:<page name>" (a parameter area's
// payload), "bus" (the bus settings record), "tuning" (the function parameters) and
// "lan" (a LAN adapter's discovery answer, which carries its network settings).
#include <optional>
#include <string>
#include <vector>

#include "param/page_model.h"
#include "session/settings_backup.h"
#include "session/settings_read_back.h"

namespace tavix {

class CDevice;

struct SBackupScope {
  std::vector<ParameterArea> pages;
  bool bus = false;
  bool tuning = false;
  bool lan = false;
};

// What an erase of the whole configuration (Factory defaults, an update with factory
// defaults, Wren off) takes away: every page the device saves, its bus settings, its
// tuning values and a LAN adapter's network settings, as far as the kind has them.
SBackupScope EverySettingOf(const SPageContext& context);
// What writing the backup back changes: the parts it holds.
SBackupScope ScopeOfBackup(const SettingsBackup& backup, const SPageContext& context);
bool ScopeIsEmpty(const SBackupScope& scope);

// Reads the parts of the scope from the device into backup (kind, serial number,
// version and port filled in). False with the name of the part that could not be read.
bool CaptureSettings(const CDevice& device, const SPageContext& context, const SBackupScope& scope,
                     const std::string& command, SettingsBackup* backup, std::string* unread);

// Writes one part back and reads it again. read false: it could not be written or read.
SReadBack RestorePart(const CDevice& device, const SPageContext& context, const BackupPart& part);

// The page a part name stands for; none for the other parts.
std::optional<ParameterArea> PageOfPart(const std::string& name, const SPageContext& context);

}  // namespace tavix
