// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Backups of a device's settings: what a command that writes or erases them (an update
// with factory defaults, Factory defaults, a parameter page's save, the bus settings,
// the LAN settings ...) is about to change, read from the device before it runs. One
// file per device and moment in $XDG_STATE_HOME/tavix/backups/, written whole or not
// at all, readable by the user alone: it holds the adapter's passwords, scrambled as
// the adapter stores them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavix {

// One part of the settings as the device gave it: a parameter area, the bus settings,
// the tuning values, the LAN settings. fields are the page's reading of the bytes,
// for a person to look at; restoring writes the bytes.
struct BackupPart {
  std::string name;  // "area:0x3E00", "bus", "tuning", "lan" ...
  std::vector<std::uint8_t> bytes;
  std::vector<std::pair<std::string, std::string>> fields;
  friend bool operator==(const BackupPart&, const BackupPart&) = default;
};

struct SettingsBackup {
  int kind = 0;
  std::string kindName;
  std::string serial;
  std::string version;  // the firmware version the device ran
  std::string port;     // "COM3", "USB", "IP:198.18.0.2"
  std::string time;     // ISO 8601, UTC, with milliseconds: 2026-12-31T21:50:07.123Z
  std::string command;  // what was about to change the settings ("update", "params set" ...)
  std::vector<BackupPart> parts;
  friend bool operator==(const SettingsBackup&, const SettingsBackup&) = default;
};

// $XDG_STATE_HOME/tavix/backups, by default ~/.local/state/tavix/backups; empty when
// neither variable leads anywhere.
std::string DefaultBackupFolder();

std::string SettingsBackupText(const SettingsBackup& backup);
// None for a text that is no complete backup.
std::optional<SettingsBackup> ParseSettingsBackupText(const std::string& text);

// A backup file found in the folder, with what identifies it.
struct BackupFile {
  std::string path;
  int kind = 0;
  std::string serial;
  std::string port;
  std::string time;
};

class CBackupStore {
 public:
  explicit CBackupStore(std::string folder);

  // Writes the backup as a new file (the folder made user-only when missing) and gives
  // its path. Stamps the time when it is empty. False with the reason when the file is
  // not whole on the disk; no part of it is then left behind.
  bool Write(SettingsBackup& backup, std::string* path, std::string* error) const;
  // The backup in a file; none with the reason when it cannot be read or is no backup.
  std::optional<SettingsBackup> Read(const std::string& path, std::string* error) const;
  // The backups in the folder, oldest first; those of one serial number only when
  // serial is given. Files that are no backup are passed over.
  std::vector<BackupFile> List(const std::optional<std::string>& serial = std::nullopt) const;
  // The newest backup of the device with that serial number and kind.
  std::optional<BackupFile> NewestOf(const std::string& serial, int kind) const;
  // Removes all but the newest keep backups of each device (kind and serial number).
  // The number removed; -1 with the reason when one could not be removed.
  int Prune(int keep, std::string* error) const;

  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

inline constexpr int kBackupsKeptPerDevice = 20;

}  // namespace tavix
