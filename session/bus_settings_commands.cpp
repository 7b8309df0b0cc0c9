// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/bus_settings_commands.h"

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "core/ui.h"
#include "generated/text_ids.h"

namespace tavix {

BusSettingsOutcome LoadBusSettings(const CPortInfo& port, CBusSettingsModel* model) {
  SBusSettingsRecord record;
  BusReadResult read = BusReadResult::kFailed;
  {
    CWaitCursorScope wait;
    CCableLink link;
    if (!link.Attach(port)) return BusSettingsOutcome::kNotOpened;
    COpenLink open(link);
    if (!open) return BusSettingsOutcome::kNotOpened;
    read = ReadBusSettings(link, &record);
  }
  // Both failure cases return here, so the model is loaded only from a record that was read.
  switch (read) {
    case BusReadResult::kFailed:
      TheApp().MessageBoxId(text_ids::kBusReadFailed);
      return BusSettingsOutcome::kFailed;
    case BusReadResult::kFirmwareTooOld:
      TheApp().MessageBoxId(text_ids::kFirmwareTooOld);
      return BusSettingsOutcome::kFirmwareTooOld;
    case BusReadResult::kRead: break;
  }
  // Load returns the text ids of its complaints. They are shown one by one, and the outcome is
  // still kDone.
  for (int textId : model->Load(record)) TheApp().MessageBoxId(textId);
  return BusSettingsOutcome::kDone;
}

BusSettingsOutcome SaveBusSettings(const CPortInfo& port, const CBusSettingsModel& model) {
  bool written = false;
  {
    CWaitCursorScope wait;
    CCableLink link;
    if (!link.Attach(port)) return BusSettingsOutcome::kNotOpened;
    COpenLink open(link);
    if (!open) return BusSettingsOutcome::kNotOpened;
    written = WriteBusSettings(link, model.Record());
  }
  if (written) return BusSettingsOutcome::kDone;
  TheApp().MessageBoxId(text_ids::kBusSaveFailed);
  return BusSettingsOutcome::kFailed;
}

}  // namespace tavix
