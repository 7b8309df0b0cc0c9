// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The backup before an erase of a device's settings and the way back afterwards, as the
// window meets them: questions and results through the application's message box.
#include <optional>
#include <string>
#include <vector>

#include "param/page_model.h"
#include "transport/ipv4.h"
#include "session/settings_backup.h"
#include "session/settings_capture.h"

namespace tavix {

class CDevice;

// What the parameter dialog knows of the device when it opens: the modem behind a
// modem adapter or TeleService device decides whether the GSM page is there.
SPageContext PageContextOfDevice(const CDevice& device);

// The parts of a backup written back, each read again afterwards.
struct SRestoreResult {
  std::vector<std::string> restored;
  std::vector<std::string> failures;  // one line per part that failed
  bool Succeeded() const { return failures.empty(); }
};
SRestoreResult RestoreBackup(const CDevice& device, const SPageContext& context, const SettingsBackup& backup);

// How the backup before a write went: written, passed over (nothing to back up, or the
// user chose to go on without one), or the write must not happen.
enum class BackupStep { kWritten, kWithout, kStop };
// Backs up the parts of the scope before a command writes them. When that fails, asks
// whether to go on without one, No being the default: only Yes does; No (and no
// answer) stops before anything is written. *path names the file when written.
BackupStep BackUpBeforeWrite(const CDevice& device, const SPageContext& context, const SBackupScope& scope,
                             const std::string& command, std::string* path);
// The same for every setting an erase takes (Factory defaults, an update with factory
// defaults, Wren off).
BackupStep BackUpBeforeErase(const CDevice& device, const std::string& command, std::string* path);

// Backs up the LAN settings before the settings dialog sends: those of the adapter
// with that hardware address, or (without one) those of every adapter that answers, for
// the factory reset. When that fails, asks as BackUpBeforeErase does, naming `subject`.
BackupStep BackUpLanSettings(const std::optional<MacAddress>& adapter, const std::string& subject,
                             const std::string& command);

// Asks "restore the settings from before?"; Yes writes the backup back and tells how
// that went.
void OfferRestore(const CDevice& device, const std::string& path);

// Writes the backup in the file back and tells how that went. False when a part failed.
bool RestoreBackupFile(const CDevice& device, const std::string& path);
// The same for a backup the user chose, after a backup of what it writes over (asked
// about as before any write when that fails).
bool RestoreChosenBackup(const CDevice& device, const std::string& path);

}  // namespace tavix
