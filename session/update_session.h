#pragma once
// One firmware update of a found device as both front ends run it. Around the update
// itself: the checks that refuse it before anything is sent, the question a mode asks,
// the device's busy state, and the progress bar from "starting update" to hidden,
// whatever happened in between.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

UpdateRefusal RefusalOf(const CDevice& device, int mode);

// The question of modes 4 and 5, through the message box; true for mode 3.
bool ConfirmUpdateMode(int mode);

// Runs the update on the calling thread: set-up, UpdateDevice with each phase in the
// update journal, tear-down, and its line in the update history. When that line or a
// journal entry could not be written, *historyProblem (if given) receives the reason;
// the update's outcome stays what it was. A device the journal says an update left in
// a loader goes on from the phase that update reached (see StartOfUpdate); `start`
// given, the update starts there instead (the user's power cycle).
UpdateOutcome RunDeviceUpdate(CDevice& device, int mode, IProgressDisplay& progress,
                              std::string* historyProblem = nullptr,
                              const std::optional<SUpdateStart>& start = std::nullopt);

// The same on a thread of its own, so a window stays responsive through the long
// waits of a burn. `finished` runs on that thread once the tear-down is done.
class CUpdateJob {
 public:
  using Finished = std::function<void(const UpdateOutcome&)>;

  CUpdateJob() = default;
  // Waits for the update: a burn is never cut short.
  ~CUpdateJob();
  CUpdateJob(const CUpdateJob&) = delete;
  CUpdateJob& operator=(const CUpdateJob&) = delete;

  // device and progress must stay usable until `finished` has run. False when an
  // update of this job still runs.
  bool Start(CDevice& device, int mode, IProgressDisplay& progress, Finished finished,
             const std::optional<SUpdateStart>& start = std::nullopt);
  // Joins the thread of the last update.
  void Wait();
  bool Running() const;
  // Why the last update's history line was not written; empty when it was. Read it
  // after Wait.
  const std::string& HistoryProblem() const { return historyProblem_; }

 private:
  std::thread thread_;
  std::string historyProblem_;
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tavix
