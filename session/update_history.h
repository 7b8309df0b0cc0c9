// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update history: one JSON line per firmware update, from the window and the
// terminal alike, in a file that only ever grows. A line is written with one append and
// an fsync, so a crash or a power cut loses at most the line being written; a line
// broken off that way is skipped when the file is read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cable/update_mode.h"
#include "generated/text_ids.h"

namespace tavix {

class CDevice;

// The titles of the history's columns, in the order both front ends show them.
inline constexpr int kUpdateHistoryColumns[] = {
    text_ids::kHistoryColumnTime, text_ids::kHistoryColumnDevice, text_ids::kHistoryColumnName,
    text_ids::kHistoryColumnSerial, text_ids::kHistoryColumnPort, text_ids::kHistoryColumnFrom,
    text_ids::kHistoryColumnTo, text_ids::kHistoryColumnMode, text_ids::kHistoryColumnResult,
    text_ids::kHistoryColumnSeconds};
struct UpdateOutcome;

struct UpdateHistoryEntry {
  std::string time;  // ISO 8601, UTC: 2026-12-15T20:49:58Z
  int kind = 0;
  std::string kindName;
  std::string name;
  std::string serial;
  std::string port;  // "COM3", "USB", "IP:198.18.0.2"
  std::string path;  // the device path behind a COM port; empty for the others
  std::string from;
  std::string to;
  int mode = 3;
  std::string result;  // "ok" or "failed"
  double seconds = 0;
};

// $XDG_STATE_HOME/tavix/history.jsonl, by default ~/.local/state/tavix/history.jsonl;
// empty when neither variable leads anywhere.
std::string DefaultUpdateHistoryPath();

// Where the updates of this process are written; empty (the default) writes nothing.
// The front ends install DefaultUpdateHistoryPath at start.
void SetUpdateHistoryPath(const std::string& path);
std::string UpdateHistoryPath();

// The line of one entry, without its line end.
std::string UpdateHistoryLine(const UpdateHistoryEntry& entry);
// The entry of one line; none for a line that is no complete entry.
std::optional<UpdateHistoryEntry> ParseUpdateHistoryLine(const std::string& line);

// Appends the entry to the file at path (its folder made when missing) and syncs it to
// the disk. False with the reason when it could not be written whole.
bool AppendUpdateHistory(const std::string& path, const UpdateHistoryEntry& entry, std::string* error);

struct UpdateHistoryRead {
  std::vector<UpdateHistoryEntry> entries;  // in the order they were written
  int skippedLines = 0;                     // lines that were no complete entry
  std::string error;                        // set when the file exists but cannot be read
};
// A missing file is an empty history.
UpdateHistoryRead ReadUpdateHistory(const std::string& path);
// The entries of the text of a history file.
UpdateHistoryRead ParseUpdateHistoryText(std::string_view text);

// The entry of an update of device from one version text to the other (the folder's,
// which a failed update did not reach) that ended with outcome after `seconds`; the
// time is now.
UpdateHistoryEntry HistoryEntryOf(const CDevice& device, UpdateMode mode, const std::string& from, const std::string& to,
                                  const UpdateOutcome& outcome, double seconds);

// Appends the entry to the installed history file; empty when it was written or no
// file is installed, else the reason it was not.
std::string RecordUpdate(const UpdateHistoryEntry& entry);

}  // namespace tavix
