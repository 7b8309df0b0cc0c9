// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The update journal as the updates of this process use it: the folder they write to,
// the phases of a running update put on record, and where an update of a device the
// journal speaks of starts.
#include <optional>
#include <string>

#include "firmware/update_outcome.h"
#include "firmware/update_phase.h"
#include "session/update_journal.h"

namespace tavix {

class CDevice;

// Where this process keeps its journal; empty (the default) keeps none. The front ends
// install DefaultUpdateJournalFolder at start.
void SetUpdateJournalFolder(const std::string& folder);
std::string UpdateJournalFolder();

// The journal's entry of the device's port; none when it has none.
std::optional<UpdateJournalEntry> JournalEntryOf(const CDevice& device);

// Where an update of the device starts: from its firmware, or, for a device the
// journal says an update left in a loader, from the phase that update reached. None
// for a device in a loader that the journal cannot bring back (only the user's power
// cycle can): the entry is gone, or it stopped right after the restart.
std::optional<SUpdateStart> StartOfUpdate(const CDevice& device);

// Puts every phase of one update of a device on record, and its end.
class CJournalledPhases : public IUpdatePhases {
 public:
  CJournalledPhases(const CDevice& device, int mode, const std::string& from, const std::string& to);
  void Reached(UpdatePhase phase, int detail) override;
  // The update ended: "ok" ends the entry; a failure after the device left its
  // firmware keeps the phase reached, the device waiting there. An update that went on
  // from the journal's phase and failed found the device elsewhere than the journal
  // said: nobody knows where it waits, and the entry goes back to the restart alone, so
  // that only the user's power cycle starts the next one.
  void Ended(const UpdateOutcome& outcome, const SUpdateStart& start);
  // Why an entry could not be written; empty when every one was.
  const std::string& Problem() const { return problem_; }

 private:
  CUpdateJournal journal_;
  UpdateJournalEntry entry_;
  bool recorded_ = false;
  std::string problem_;
};

// How long a power-cycled cable's boot loader is waited for: time to walk to it.
inline constexpr int kPowerCycleWaitSeconds = 120;
SUpdateStart PowerCycleStart();

// Installs the journal look-up through which a search or identify lists a silent port's
// device as waiting in the loader an update left it in.
void InstallJournalLookUp();

}  // namespace tavix
