#include "firmware/device_update.h"

#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "firmware/burn.h"
#include "firmware/firmware_entry.h"
#include "firmware/firmware_image.h"

namespace tavix {
namespace {

enum class FinishAfterFailure { kCloseOnly, kStartFirmware };

// Hands the link's progress display back when the update ends, however it ends.
class CLinkProgressScope {
 public:
  CLinkProgressScope(CCableLink& link, IProgressDisplay* progress) : link_(link) { link_.SetProgress(progress); }
  ~CLinkProgressScope() { link_.SetProgress(nullptr); }
  CLinkProgressScope(const CLinkProgressScope&) = delete;
  CLinkProgressScope& operator=(const CLinkProgressScope&) = delete;

 private:
  CCableLink& link_;
};

// Restarts the device into its boot loader and reads the greeting. A device whose last
// update failed still runs a loader, and loaders do not take the restart command:
// - the flash loader (the RAM loader) listens at the loader's rate and starts the
//   firmware on the loader's start command at address 0;
// - the boot loader and the stub listen at the port's own rate; a boot loader that came
//   up over an unfinished burn greets and waits for 'b' instead of starting the
//   firmware, so it is held first, then started the same way.
// Bytes meant for a loader the device is not in are ignored by the others (none of
// them begins with STX). With the firmware running, the restart is tried once more.
bool RestartIntoBootLoader(CCableLink& link) {
  if (link.Restart() && link.WaitForGreeting()) return true;
  CChannel* channel = link.Channel();
  channel->SetLoaderMode(1);
  if (link.Open()) link.Finish(true);
  channel->SetLoaderMode(0);
  if (link.Open()) {
    link.SendBootRequest();
    link.Finish(true);
  }
  return link.Restart() && link.WaitForGreeting();
}

// The update of kinds 2 to 8: restart into the boot loader, keep it there, burn a
// private copy of the offered images, start the new firmware.
UpdateOutcome SectionsUpdate(CDevice& device, const CFirmwareEntry& entry, int mode, FinishAfterFailure afterFailure) {
  const bool differs = device.BootIdDiffers();
  CCableLink& link = device.Link();
  CLinkProgressScope progress(link, device.Progress());
  if (!link.Attach(device.Record().port)) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  if (!RestartIntoBootLoader(link)) return UpdateOutcome::Failed(UpdateStep::kBootLoader, UpdateCause::kNoAnswer);
  link.SendBootRequest();
  UpdateOutcome outcome;
  {
    CFirmwareImage copy = entry.Image();
    outcome = BurnFirmware(link, copy, mode, differs);
  }
  if (outcome.Succeeded()) {
    link.Finish(true);
    device.FirmwareReplaced();
  } else {
    link.Finish(afterFailure == FinishAfterFailure::kStartFirmware);
  }
  return outcome;
}

// Kind 1 writes its whole image whatever the mode; after the last block the cable
// starts by itself, so the link is only closed. A cable that does not take the restart
// may wait in its boot loader (it came up over an unfinished transfer): held by 'b' it
// takes the transfer all the same.
UpdateOutcome BlockTransferUpdate(CDevice& device, const CFirmwareEntry& entry) {
  CCableLink& link = device.Link();
  CLinkProgressScope progress(link, device.Progress());
  if (!link.Attach(device.Record().port)) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  const bool restarted = link.Restart() && link.WaitForGreeting();
  if (!restarted && !link.Open()) return UpdateOutcome::Failed(UpdateStep::kBootLoader, UpdateCause::kNoAnswer);
  link.SendBootRequest();
  UpdateOutcome outcome;
  {
    CFirmwareImage copy = entry.Image();
    outcome = BurnKind1Firmware(link, copy);
  }
  link.Finish(false);
  if (outcome.Succeeded()) device.FirmwareReplaced();
  return outcome;
}

}  // namespace

UpdateOutcome UpdateDevice(CDevice& device, int mode) {
  const UpdatePath path = ProfileOf(device.GetKind()).updatePath;
  if (path == UpdatePath::kNone || path == UpdatePath::kOverLan) {
    return UpdateOutcome::Failed(UpdateStep::kNotACableUpdate);
  }
  const CFirmwareEntry* entry = FirmwareEntryOf(device);
  if (!entry) return UpdateOutcome::Failed(UpdateStep::kNoFirmware);
  switch (path) {
    case UpdatePath::kBlockTransfer: return BlockTransferUpdate(device, *entry);
    case UpdatePath::kSections: return SectionsUpdate(device, *entry, mode, FinishAfterFailure::kCloseOnly);
    case UpdatePath::kSectionsRestarted:
      return SectionsUpdate(device, *entry, mode, FinishAfterFailure::kStartFirmware);
    default: return UpdateOutcome::Failed(UpdateStep::kNotACableUpdate);
  }
}

}  // namespace tavix
