// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/settings_backup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/hex_text.h"
#include "core/safe_file_name.h"
#include "core/state_files.h"

namespace tavix {
namespace {

using Json = nlohmann::ordered_json;

// Write appends this ending and List searches for it, so both must use the same one.
constexpr const char* kFileEnding = ".json";
// What the file says it is, so a stray JSON file in the folder is never restored.
constexpr const char* kFormat = "tavix-settings-backup";
// The parser accepts exactly this number; after a change, files with the old one no longer load
// and drop out of List.
constexpr int kFormatVersion = 1;
// Octal 0700 and 0600 give access to the owner alone.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// The time as it may stand in a file name: digits and letters only.
std::string CompactTime(const std::string& time) {
  // For example, 07:08:09.123 becomes 070809123.
  std::string compact;
  for (const char c : time) {
    if (c != '-' && c != ':' && c != '.') compact += c;
  }
  return compact;
}

// A missing key and a value of another type both give false and leave *field as it was.
bool TakeString(const Json& json, const char* key, std::string* field) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return false;
  *field = it->get<std::string>();
  return true;
}

bool TakeInt(const Json& json, const char* key, int* field) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_number_integer()) return false;
  const auto number = it->get<std::int64_t>();
  // The range is checked in 64 bits before narrowing: 3000000000 is a valid JSON integer but does
  // not fit an int, so it is refused.
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return false;
  *field = static_cast<int>(number);
  return true;
}

std::optional<BackupPart> PartOf(const Json& json) {
  BackupPart part;
  std::string hex;
  if (!json.is_object() || !TakeString(json, "name", &part.name) || !TakeString(json, "bytes", &hex)) {
    return std::nullopt;
  }
  // An empty string stands for a part without bytes and does not go through ParseHexText.
  if (!hex.empty() && !ParseHexText(hex, part.bytes)) return std::nullopt;
  auto fields = json.find("fields");
  if (fields == json.end() || !fields->is_object()) return std::nullopt;
  for (const auto& [name, value] : fields->items()) {
    if (!value.is_string()) return std::nullopt;
    part.fields.emplace_back(name, value.get<std::string>());
  }
  return part;
}

}  // namespace

std::string DefaultBackupFolder() {
  // An unknown state folder stays empty instead of turning into "/backups" at the root; a store
  // with an empty folder refuses to write.
  const std::string state = TavixStateFolder();
  return state.empty() ? state : state + "/backups";
}

std::string SettingsBackupText(const SettingsBackup& b) {
  Json parts = Json::array();
  for (const BackupPart& part : b.parts) {
    Json fields = Json::object();
    // The ordered JSON type keeps the fields in the part's order. A name that occurs twice ends up
    // as one entry with the later value.
    for (const auto& [name, value] : part.fields) fields[name] = value;
    parts.push_back({{"name", part.name}, {"bytes", HexText(part.bytes)}, {"fields", fields}});
  }
  const Json text = {{"format", kFormat},       {"formatVersion", kFormatVersion},
                     {"kind", b.kind},          {"kindName", b.kindName},
                     {"serial", b.serial},      {"version", b.version},
                     {"port", b.port},          {"time", b.time},
                     {"command", b.command},    {"parts", parts}};
  // Names and fields come from devices: bytes that are no UTF-8 are replaced rather
  // than making the backup unwritable; the bytes themselves are kept in hex.
  return text.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<SettingsBackup> ParseSettingsBackupText(const std::string& text) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which the next
  // line tests.
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  SettingsBackup b;
  std::string format;
  int formatVersion = 0;
  if (!TakeString(json, "format", &format) || format != kFormat || !TakeInt(json, "formatVersion", &formatVersion) ||
      formatVersion != kFormatVersion) {
    return std::nullopt;
  }
  if (!TakeInt(json, "kind", &b.kind) || !TakeString(json, "kindName", &b.kindName) ||
      !TakeString(json, "serial", &b.serial) || !TakeString(json, "version", &b.version) ||
      !TakeString(json, "port", &b.port) || !TakeString(json, "time", &b.time) ||
      !TakeString(json, "command", &b.command)) {
    return std::nullopt;
  }
  auto parts = json.find("parts");
  if (parts == json.end() || !parts->is_array()) return std::nullopt;
  for (const Json& item : *parts) {
    std::optional<BackupPart> part = PartOf(item);
    // One bad part rejects the whole backup, so a caller never gets a backup with parts silently
    // left out.
    if (!part) return std::nullopt;
    b.parts.push_back(std::move(*part));
  }
  return b;
}

CBackupStore::CBackupStore(std::string folder) : folder_(std::move(folder)) {}

bool CBackupStore::Write(SettingsBackup& backup, std::string* path, std::string* error) const {
  if (folder_.empty()) {
    *error = "no folder for backups (neither XDG_STATE_HOME nor HOME is set)";
    return false;
  }
  // The time is filled in on the caller's object, so the caller, the file's name and its contents
  // agree; a time already set is kept.
  if (backup.time.empty()) backup.time = UtcTimeTextWithMilliseconds();
  if (!MakeFolders(folder_, kFolderMode, error)) return false;
  // Serial AB12 of kind 7 gives AB12-k7- and the compact time. If that name is taken, the loop
  // below tries the endings -2, -3 and so on.
  const std::string stem = folder_ + "/" + SafeFileName(backup.serial) + "-k" + std::to_string(backup.kind) + "-" +
                           SafeFileName(CompactTime(backup.time));
  // Two backups of one device in the same millisecond each keep a file of their own.
  std::string candidate = stem + kFileEnding;
  for (int n = 2; ::access(candidate.c_str(), F_OK) == 0; ++n) candidate = stem + "-" + std::to_string(n) + kFileEnding;
  // *path is set only after the file has been written, so on failure it keeps its old value.
  if (!ReplaceFileWhole(candidate, SettingsBackupText(backup), kFileMode, error)) return false;
  *path = candidate;
  return true;
}

std::optional<SettingsBackup> CBackupStore::Read(const std::string& path, std::string* error) const {
  const std::optional<std::string> text = ReadFileText(path, error);
  if (!text) {
    // A read can fail without an error text; the message for a file that does not exist is then
    // used.
    if (error->empty()) *error = path + ": " + std::strerror(ENOENT);
    return std::nullopt;
  }
  std::optional<SettingsBackup> backup = ParseSettingsBackupText(*text);
  if (!backup) *error = path + ": not a settings backup of this program";
  return backup;
}

std::vector<BackupFile> CBackupStore::List(const std::optional<std::string>& serial) const {
  std::vector<BackupFile> files;
  for (const std::string& path : FilesEndingIn(folder_, kFileEnding)) {
    std::string error;
    std::optional<SettingsBackup> backup = Read(path, &error);
    // Unreadable or foreign files are skipped and their error is dropped, which also keeps Prune
    // from deleting them. The serial compared is the one inside the file, because the one in the
    // name went through SafeFileName.
    if (!backup || (serial && backup->serial != *serial)) continue;
    files.push_back({path, backup->kind, backup->serial, backup->port, backup->time});
  }
  // ISO 8601 times of one form sort as they happened; the path keeps two of one
  // millisecond in the order they were written.
  std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
    // With equal times the shorter path comes first: a name without a number precedes -2, and -9
    // precedes -10, which a plain text comparison would reverse.
    return a.time != b.time ? a.time < b.time : a.path.size() != b.path.size() ? a.path.size() < b.path.size()
                                                                                 : a.path < b.path;
  });
  return files;
}

std::optional<BackupFile> CBackupStore::NewestOf(const std::string& serial, int kind) const {
  std::optional<BackupFile> newest;
  for (BackupFile& file : List(serial)) {
    // List runs from oldest to newest, so the last match is the newest.
    if (file.kind == kind) newest = std::move(file);
  }
  return newest;
}

int CBackupStore::Prune(int keep, std::string* error) const {
  std::map<std::pair<int, std::string>, std::vector<BackupFile>> byDevice;
  // Grouping by kind and serial makes the limit count per device, so many backups of one do not
  // push out those of another.
  for (BackupFile& file : List()) byDevice[{file.kind, file.serial}].push_back(std::move(file));
  int removed = 0;
  for (auto& [device, files] : byDevice) {
    // A negative keep counts as 0, which removes every listed backup.
    const std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
    // The oldest files go first: with 7 files and 5 kept, indexes 0 and 1 are removed. Adding kept
    // to i, rather than subtracting it from the size, avoids unsigned wraparound when there are
    // fewer files than kept.
    for (std::size_t i = 0; i + kept < files.size(); ++i) {
      // A file that is already gone counts as removed. Any other failure ends the run with -1, and
      // the files deleted before it stay deleted.
      if (::unlink(files[i].path.c_str()) != 0 && errno != ENOENT) {
        *error = files[i].path + ": " + std::strerror(errno);
        return -1;
      }
      ++removed;
    }
  }
  return removed;
}

}  // namespace tavix
