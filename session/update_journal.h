// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update journal: for every port an update is running on, the phase that update
// has reached, kept on the disk so that a crash of the program, a kill or a power cut
// of the PC leaves the truth behind. The next search, identify or update of that port
// learns from it that the device waits in a loader, in which one and since when, and
// resumes from there instead of guessing by what the device answers.
//
// One file per port in $XDG_STATE_HOME/tavix/journal/, beside the update history,
// replaced whole at each phase change (written, synced, renamed, the folder synced).
// An update that ended keeps its file with the phase "ended" and its outcome until
// the next update of the port replaces it. One that failed after its device left the
// firmware keeps the phase it had reached, with the outcome "failed": the device
// waits in that loader, and the next update goes on from there.
#include <optional>
#include <string>
#include <vector>

#include "firmware/update_phase.h"

namespace tavix {

// The names of the phases are the file's: "restart-sent", "boot-loader-held",
// "stub-started", "ram-loader-running", "burning" (section: the one under way),
// "ended" (outcome says how).

const char* UpdatePhaseName(UpdatePhase phase);
std::optional<UpdatePhase> UpdatePhaseNamed(const std::string& name);

struct UpdateJournalEntry {
  std::string port;  // "COM3", "USB", "IP:198.18.0.2": the port the update ran on
  std::string path;  // the device path behind a COM port; empty for the others
  std::string serial;
  int kind = 0;
  int mode = 3;
  std::string from;  // the version the device ran before
  std::string to;    // the version being written
  UpdatePhase phase = UpdatePhase::kRestartSent;
  int ramLoaderBaud = 0;  // the RAM loader's rate, once it runs
  int section = -1;       // the section being burnt, while burning
  std::string started;    // ISO 8601, UTC: when the update started
  std::string changed;    // ISO 8601, UTC: when it reached its phase
  std::string outcome;    // "ok" or "failed" once it stopped, else empty

  // The update did not come to its end: the device may wait in a loader.
  bool Interrupted() const { return phase != UpdatePhase::kEnded; }
  friend bool operator==(const UpdateJournalEntry&, const UpdateJournalEntry&) = default;
};

// $XDG_STATE_HOME/tavix/journal, by default ~/.local/state/tavix/journal; empty when
// neither variable leads anywhere.
std::string DefaultUpdateJournalFolder();

// The text of one entry and back; none for a text that is no complete entry.
std::string UpdateJournalText(const UpdateJournalEntry& entry);
std::optional<UpdateJournalEntry> ParseUpdateJournalText(const std::string& text);

class CUpdateJournal {
 public:
  // An empty folder keeps no journal: every record succeeds and nothing is found.
  explicit CUpdateJournal(std::string folder);

  // Writes the entry as its port's file (the folder made when missing, user-only).
  // Stamps `changed` with the time now, and `started` too when it is empty. False with
  // the reason when the entry is not safely on the disk.
  bool Record(UpdateJournalEntry& entry, std::string* error) const;
  // Records the phase reached: the entry's phase (and the time) set, then written.
  bool Reach(UpdateJournalEntry& entry, UpdatePhase phase, std::string* error) const;
  // Records the end of the update with its outcome ("ok" or "failed").
  bool End(UpdateJournalEntry& entry, const std::string& outcome, std::string* error) const;

  // The entry of the port; none when there is none or it cannot be read (error then
  // says why; a file that is no complete entry counts as unreadable).
  std::optional<UpdateJournalEntry> Find(const std::string& port, std::string* error) const;
  // Every entry whose update did not end, ordered by port.
  std::vector<UpdateJournalEntry> Interrupted() const;
  // Removes the port's entry; true also when there was none.
  bool Forget(const std::string& port, std::string* error) const;

  // The file of a port's entry: the port's text made a safe file name, so no port can
  // name a path elsewhere and no two ports share a file.
  std::string FileOf(const std::string& port) const;
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace tavix
