// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/update_session.h"

#include <atomic>
#include <chrono>

#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "firmware/device_update.h"
#include "generated/text_ids.h"
#include "session/journalled_update.h"
#include "session/update_history.h"

namespace tavix {

// Decides whether a device may be updated, asks the question a mode calls for and carries one
// update from the progress bar to the history line. The refusals are tested in order and the first
// that applies is returned, so a device with nothing on offer never reaches the version check.
// RunDeviceUpdate calls neither RefusalOf nor ConfirmUpdateMode: its caller runs them first, and
// only the StartOfUpdate check is repeated there.
UpdateRefusal RefusalOf(const CDevice& device, UpdateMode mode) {
  const UpdatePath path = ProfileOf(device.GetKind()).updatePath;
  if (path == UpdatePath::kNone) return UpdateRefusal::kNotACableUpdate;
  // Burning an empty offer would destroy the firmware the device has.
  if (device.OfferedVersion() == 0) return UpdateRefusal::kNoUsableFirmware;
  if (!device.IsUpdateable()) return UpdateRefusal::kAlreadyCurrent;
  if (mode == kUpdateFactoryDefaults && !ProfileOf(device.GetKind()).updateWithDefaults) {
    return UpdateRefusal::kNoFactoryDefaults;
  }
  if (!StartOfUpdate(device)) return UpdateRefusal::kNeedsPowerCycle;
  return UpdateRefusal::kNone;
}

// Id 0 stands for no question, so a mode that sets none is confirmed without a message box.
bool ConfirmUpdateMode(UpdateMode mode) {
  int question = 0;
  if (mode == kUpdateFactoryDefaults) question = text_ids::kConfirmUpdateWithDefaults;
  if (mode == kUpdateBootstrap) question = text_ids::kConfirmBootstrap;
  if (question == 0) return true;
  return TheApp().MessageBoxId(question, MsgButtons::kYesNo) == MsgResult::kYes;
}

UpdateOutcome RunDeviceUpdate(CDevice& device, UpdateMode mode, IProgressDisplay& progress, std::string* historyProblem,
                              double* seconds, const std::optional<SUpdateStart>& start) {
  // Read before the update: after a success GetVersionText gives the new version, while journal
  // and history need the old one.
  const std::string from = device.GetVersionText();
  const std::string to = device.GetAvailableVersionText();
  const auto started = std::chrono::steady_clock::now();
  device.SetProgress(&progress);
  device.SetBusy(true);
  progress.Show();
  progress.SetPos(0);
  progress.SetRange(0, 1);
  progress.SetAddress(0);
  progress.SetLabel(LoadText(text_ids::kStartingUpdate));
  progress.RepaintNow();
  CJournalledPhases journal(device, mode, from, to);
  // A device in a loader the journal cannot bring back was refused before; should the
  // journal have changed since, nothing is sent either.
  const std::optional<SUpdateStart> where = start ? start : StartOfUpdate(device);
  const UpdateOutcome outcome = where ? UpdateDevice(device, mode, *where, &journal)
                                      : UpdateOutcome::Failed(UpdateStep::kBootLoader, UpdateCause::kNoAnswer);
  // With no starting point nothing was sent, so the journal is told of no end.
  if (where) journal.Ended(outcome, *where);
  if (outcome.step == UpdateStep::kPreparation) {
    TheApp().MessageBox(FormatText(fixed::kWinsockError, outcome.socketError));
  }
  device.SetBusy(false);
  // The bar belongs to the caller and may be gone soon after the return, so the device must not
  // keep a pointer to it.
  device.SetProgress(nullptr);
  // A failed update may stop before it reached its own end of the bar.
  progress.Hide();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  std::string problem = RecordUpdate(HistoryEntryOf(device, mode, from, to, outcome, took.count()));
  // Only one reason is handed back: the journal's counts only when the history line was written.
  if (problem.empty()) problem = journal.Problem();
  if (historyProblem) *historyProblem = problem;
  if (seconds) *seconds = took.count();
  return outcome;
}

}  // namespace tavix
