// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/update_journal.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/atomic_file.h"
#include "core/safe_file_name.h"
#include "core/state_files.h"

namespace tavix {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::pair<UpdatePhase, const char*>, 6> kPhaseNames{{
    {UpdatePhase::kRestartSent, "restart-sent"},
    {UpdatePhase::kBootLoaderHeld, "boot-loader-held"},
    {UpdatePhase::kStubStarted, "stub-started"},
    {UpdatePhase::kRamLoaderRunning, "ram-loader-running"},
    {UpdatePhase::kBurning, "burning"},
    {UpdatePhase::kEnded, "ended"},
}};

constexpr const char* kFileEnding = ".json";
// The journal holds serial numbers and the history of what was done to a device.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// A whole number that fits an int; false for anything else.
bool TakeInt(const Json& value, int* field) {
  if (!value.is_number_integer()) return false;
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) return false;
  *field = static_cast<int>(number);
  return true;
}

bool TakeString(const Json& value, std::string* field) {
  if (!value.is_string()) return false;
  *field = value.get<std::string>();
  return true;
}

}  // namespace

const char* UpdatePhaseName(UpdatePhase phase) {
  for (const auto& [known, name] : kPhaseNames) {
    if (known == phase) return name;
  }
  return "";
}

std::optional<UpdatePhase> UpdatePhaseNamed(const std::string& name) {
  for (const auto& [phase, known] : kPhaseNames) {
    if (name == known) return phase;
  }
  return std::nullopt;
}

std::string DefaultUpdateJournalFolder() {
  const std::string state = TavixStateFolder();
  return state.empty() ? state : state + "/journal";
}

std::string UpdateJournalText(const UpdateJournalEntry& e) {
  const Json text = {{"port", e.port},
                     {"path", e.path},
                     {"serial", e.serial},
                     {"kind", e.kind},
                     {"mode", e.mode},
                     {"from", e.from},
                     {"to", e.to},
                     {"phase", UpdatePhaseName(e.phase)},
                     {"ramLoaderBaud", e.ramLoaderBaud},
                     {"section", e.section},
                     {"started", e.started},
                     {"changed", e.changed},
                     {"outcome", e.outcome}};
  // Serial numbers and versions come from devices: bytes that are no UTF-8 are
  // replaced rather than making the entry unwritable.
  return text.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<UpdateJournalEntry> ParseUpdateJournalText(const std::string& text) {
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto field = [&json](const char* key) -> const Json* {
    auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
  };
  UpdateJournalEntry e;
  std::string phase;
  const char* const stringKeys[] = {"port", "path", "serial", "from", "to", "started", "changed", "outcome", "phase"};
  std::string* const strings[] = {&e.port, &e.path, &e.serial, &e.from, &e.to, &e.started, &e.changed, &e.outcome,
                                  &phase};
  for (std::size_t i = 0; i < std::size(stringKeys); ++i) {
    const Json* value = field(stringKeys[i]);
    if (!value || !TakeString(*value, strings[i])) return std::nullopt;
  }
  const char* const intKeys[] = {"kind", "mode", "ramLoaderBaud", "section"};
  int* const ints[] = {&e.kind, &e.mode, &e.ramLoaderBaud, &e.section};
  for (std::size_t i = 0; i < std::size(intKeys); ++i) {
    const Json* value = field(intKeys[i]);
    if (!value || !TakeInt(*value, ints[i])) return std::nullopt;
  }
  const std::optional<UpdatePhase> known = UpdatePhaseNamed(phase);
  if (!known) return std::nullopt;
  e.phase = *known;
  return e;
}

CUpdateJournal::CUpdateJournal(std::string folder) : folder_(std::move(folder)) {}

std::string CUpdateJournal::FileOf(const std::string& port) const {
  return folder_ + "/" + SafeFileName(port) + kFileEnding;
}

bool CUpdateJournal::Record(UpdateJournalEntry& entry, std::string* error) const {
  entry.changed = UtcTimeText();
  if (entry.started.empty()) entry.started = entry.changed;
  if (folder_.empty()) return true;
  if (!MakeFolders(folder_, kFolderMode, error)) return false;
  return ReplaceFileWhole(FileOf(entry.port), UpdateJournalText(entry), kFileMode, error);
}

bool CUpdateJournal::Reach(UpdateJournalEntry& entry, UpdatePhase phase, std::string* error) const {
  entry.phase = phase;
  if (phase != UpdatePhase::kBurning) entry.section = -1;
  return Record(entry, error);
}

bool CUpdateJournal::End(UpdateJournalEntry& entry, const std::string& outcome, std::string* error) const {
  entry.outcome = outcome;
  return Reach(entry, UpdatePhase::kEnded, error);
}

std::optional<UpdateJournalEntry> CUpdateJournal::Find(const std::string& port, std::string* error) const {
  error->clear();
  if (folder_.empty()) return std::nullopt;
  const std::string path = FileOf(port);
  const std::optional<std::string> text = ReadFileText(path, error);
  if (!text) return std::nullopt;
  std::optional<UpdateJournalEntry> entry = ParseUpdateJournalText(*text);
  if (!entry) {
    *error = path + ": not a journal entry";
  } else if (entry->port != port) {
    // A file renamed by hand: it speaks of another port than its name says.
    *error = path + ": an entry of " + entry->port;
    entry.reset();
  }
  return entry;
}

std::vector<UpdateJournalEntry> CUpdateJournal::Interrupted() const {
  std::vector<UpdateJournalEntry> entries;
  for (const std::string& path : FilesEndingIn(folder_, kFileEnding)) {
    std::string error;
    const std::optional<std::string> text = ReadFileText(path, &error);
    std::optional<UpdateJournalEntry> entry = text ? ParseUpdateJournalText(*text) : std::nullopt;
    if (entry && entry->Interrupted() && FileOf(entry->port) == path) entries.push_back(*entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const UpdateJournalEntry& a, const UpdateJournalEntry& b) { return a.port < b.port; });
  return entries;
}

bool CUpdateJournal::Forget(const std::string& port, std::string* error) const {
  if (folder_.empty()) return true;
  const std::string path = FileOf(port);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace tavix
