// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/emergency_command.h"

#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"
#include "lan/emergency_layout.h"
#include "lan/emergency_loader.h"

namespace tavix {

// Cancel gives an empty optional, which a caller must tell apart from the false that stands for
// No.
std::optional<bool> AskEmergencyStartOnly() {
  switch (TheApp().MessageBoxId(text_ids::kRunMainProgram, MsgButtons::kYesNoCancel, MsgIcon::kQuestion)) {
    case MsgResult::kYes: return true;
    case MsgResult::kNo: return false;
    default: return std::nullopt;
  }
}

std::string LanFirmwareDirectory() {
  if (std::optional<std::string> given = TheApp().CommandLine().LanFirmwareDirectory()) {
    std::string dir = *given;
    // "/fw" becomes "/fw/". An empty folder stays empty, since a lone slash would mean the root
    // folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
  }
  return FirmwareDirectory();
}

EmergencyOutcome RunEmergencyLoader(bool startOnly, IProgressDisplay& progress) {
  progress.SetLabel(LoadText(text_ids::kEmergencyStarting));
  progress.SetRange(0, emergency::kProgressRange);
  progress.SetStep(static_cast<std::int32_t>(emergency::kBlockSize));
  progress.SetAddress(0);
  progress.SetPos(0);
  progress.Show();
  progress.RepaintNow();

  CEmergencyLoader loader(
      [](int textId, MsgButtons buttons, MsgIcon icon) { TheApp().MessageBoxId(textId, buttons, icon); },
      LanFirmwareDirectory(), &progress);
  EmergencyOutcome outcome;
  outcome.succeeded = loader.Run(startOnly);
  // Both values are read after success and failure alike, while the loader that owns the socket
  // still exists.
  outcome.blocks = loader.Socket().BlocksWritten();
  outcome.failedAt = loader.Socket().FailedAt();

  progress.Hide();
  if (outcome.succeeded) {
    TheApp().MessageBoxId(text_ids::kEmergencySucceeded, MsgButtons::kOk, MsgIcon::kInformation);
  } else {
    TheApp().MessageBoxId(text_ids::kEmergencyFailed, MsgButtons::kOk, MsgIcon::kError);
  }
  return outcome;
}

void AddEmergencyLoaderRow(IDeviceList& list) {
  SDeviceIdentity row;
  row.record.kind = kKindUnknown;
  row.record.updateAvailable = 0;
  row.record.name = kEmergencyRowName;
  list.AddDevice(row);
}

}  // namespace tavix
