// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One firmware update of a found device as both front ends run it. Around the update
// itself: the checks that refuse it before anything is sent, the question a mode asks,
// the device's busy state, and the progress bar from "starting update" to hidden,
// whatever happened in between.
#include <string>

#include "cable/update_mode.h"
#include "firmware/update_outcome.h"
#include "firmware/update_phase.h"

namespace tavix {

class CDevice;
class IProgressDisplay;

// Why a device cannot get an update in a mode, in the order the checks run.
enum class UpdateRefusal {
  kNone,
  kNotACableUpdate,     // the unknown device: nothing to burn
  kNoUsableFirmware,    // the folder offers nothing usable, even with -UPD
  kAlreadyCurrent,      // not newer than what runs, and no -UPD
  kNoFactoryDefaults,   // the kind has no update with factory defaults
  kNeedsPowerCycle,     // waits in a loader the journal cannot bring it back from
};

UpdateRefusal RefusalOf(const CDevice& device, UpdateMode mode);

// The question of modes 4 and 5, through the message box; true for mode 3.
bool ConfirmUpdateMode(UpdateMode mode);

// Runs the update on the calling thread: set-up, UpdateDevice with each phase in the
// update journal, tear-down, and its line in the update history. When that line or a
// journal entry could not be written, *historyProblem (if given) receives the reason;
// the update's outcome stays what it was. *seconds (if given) receives how long it
// took, as the history line says. A device the journal says an update left in a loader
// goes on from the phase that update reached (see StartOfUpdate); `start` given, the
// update starts there instead (the user's power cycle). An update run (see
// update_run.h) is what the front ends use; this is its step for one device.
UpdateOutcome RunDeviceUpdate(CDevice& device, UpdateMode mode, IProgressDisplay& progress,
                              std::string* historyProblem = nullptr, double* seconds = nullptr,
                              const std::optional<SUpdateStart>& start = std::nullopt);

}  // namespace tavix
