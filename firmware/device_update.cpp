#include "firmware/device_update.h"

#include <atomic>

#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "cable/loader_probe.h"
#include "firmware/burn.h"
#include "firmware/firmware_entry.h"
#include "firmware/firmware_image.h"
#include "transport/socket_errors.h"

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

bool RestartedAndGreeted(CCableLink& link) { return link.Restart() && link.WaitForGreeting(); }

// Brings the device into its boot loader and holds it there, the state every burn of
// kinds 2 to 8 starts from. The running firmware takes the restart command. A device
// whose last update failed still runs a loader, which does not: the boot loader (held
// by the probe if it was waiting for 'b') and the stub take the burn as they are; the
// flash loader is started at address 0, after which the device restarts into the
// firmware or, over flash a burn left unfinished, into the boot loader. The firmware
// is never started from the boot loader itself: it may not be whole.
bool EnterBootLoader(CCableLink& link, LoaderState believed) {
  if (believed == LoaderState::kNone && RestartedAndGreeted(link)) return link.SendBootRequest();
  for (int look = 0; look < 2; ++look) {
    const LoaderFinding finding = ProbeLoader(link);
    switch (finding.state) {
      case LoaderState::kBootLoader:
      case LoaderState::kLoaderStub: return link.Open();
      case LoaderState::kRamLoader:
        StartFirmwareFromLoader(link, finding);
        if (RestartedAndGreeted(link)) return link.SendBootRequest();
        continue;
      default: return false;
    }
  }
  return false;
}

// The update of kinds 2 to 8: restart into the boot loader, keep it there, burn a
// private copy of the offered images, start the new firmware.
UpdateOutcome SectionsUpdate(CDevice& device, const CFirmwareEntry& entry, UpdateMode mode, const SBuildTime& when,
                             FinishAfterFailure afterFailure) {
  CFirmwareImage copy = ImageToBurn(entry, device.ConfigImage(), when);
  if (!ImageFitsBurn(copy, mode)) return UpdateOutcome::Failed(UpdateStep::kStub, UpdateCause::kImageUnusable);
  const bool differs = device.BootIdDiffers();
  CCableLink& link = device.Link();
  CLinkProgressScope progress(link, device.Progress());
  if (!link.Attach(device.Record().port)) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  if (!EnterBootLoader(link, device.Record().loader)) {
    return UpdateOutcome::Failed(UpdateStep::kBootLoader, UpdateCause::kNoAnswer);
  }
  const UpdateOutcome outcome = BurnFirmware(link, copy, mode, differs);
  if (outcome.Succeeded()) {
    link.Finish(true);
    device.FirmwareReplaced();
  } else {
    link.Finish(afterFailure == FinishAfterFailure::kStartFirmware);
  }
  return outcome;
}

// Kind 1 writes its whole image whatever the mode; after the last block the cable
// starts by itself, so the link is only closed. A cable whose transfer failed waits in
// its loader for blocks (the probe hands the block count to one that came up over an
// unfinished transfer and waited for 'b'): the transfer goes on without a new count.
UpdateOutcome BlockTransferUpdate(CDevice& device, const CFirmwareEntry& entry) {
  if (!Kind1ImageFitsBurn(entry.Image())) return UpdateOutcome::Failed(UpdateStep::kBlock, UpdateCause::kImageUnusable);
  CCableLink& link = device.Link();
  CLinkProgressScope progress(link, device.Progress());
  if (!link.Attach(device.Record().port)) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  Kind1Transfer transfer = Kind1Transfer::kOpen;
  if (device.Record().loader == LoaderState::kNone && RestartedAndGreeted(link)) {
    link.SendBootRequest();
  } else if (ProbeLoader(link).state == LoaderState::kBlockLoader && link.Open()) {
    transfer = Kind1Transfer::kAlreadyOpen;
  } else {
    return UpdateOutcome::Failed(UpdateStep::kBootLoader, UpdateCause::kNoAnswer);
  }
  const UpdateOutcome outcome = BurnKind1Firmware(link, entry.Image(), transfer);
  link.Finish(false);
  if (outcome.Succeeded()) device.FirmwareReplaced();
  return outcome;
}

std::atomic<UpdatePreparation> gPreparation{nullptr};

// Nothing of the update reaches the adapter's loader when this fails.
UpdateOutcome Prepare(const CDevice& device) {
  const UpdatePreparation prepare = gPreparation.load();
  const int error = prepare ? prepare(device) : socket_error::kSocketTypeNotSupported;
  if (error == 0) return UpdateOutcome{};
  UpdateOutcome outcome = UpdateOutcome::Failed(UpdateStep::kPreparation);
  outcome.socketError = error;
  return outcome;
}

}  // namespace

bool RegisterUpdatePreparation(UpdatePreparation preparation) {
  gPreparation = preparation;
  return true;
}

namespace {

UpdateOutcome UpdateOnItsPath(CDevice& device, UpdateMode mode, const SBuildTime& when);

}  // namespace

UpdateOutcome UpdateDevice(CDevice& device, UpdateMode mode) { return UpdateDevice(device, mode, LocalBuildTime()); }

UpdateOutcome UpdateDevice(CDevice& device, UpdateMode mode, const SBuildTime& when) {
  UpdateOutcome outcome = UpdateOnItsPath(device, mode, when);
  // Whatever step failed, a port that went away is why: no answer could come.
  if (!outcome.Succeeded() && device.Link().PortGone()) outcome.cause = UpdateCause::kPortGone;
  return outcome;
}

namespace {

UpdateOutcome UpdateOnItsPath(CDevice& device, UpdateMode mode, const SBuildTime& when) {
  const UpdatePath path = ProfileOf(device.GetKind()).updatePath;
  if (path == UpdatePath::kNone) return UpdateOutcome::Failed(UpdateStep::kNotACableUpdate);
  const CFirmwareEntry* entry = FirmwareEntryOf(device);
  if (!entry) return UpdateOutcome::Failed(UpdateStep::kNoFirmware);
  switch (path) {
    case UpdatePath::kBlockTransfer: return BlockTransferUpdate(device, *entry);
    case UpdatePath::kSections: return SectionsUpdate(device, *entry, mode, when, FinishAfterFailure::kCloseOnly);
    case UpdatePath::kSectionsRestarted:
      return SectionsUpdate(device, *entry, mode, when, FinishAfterFailure::kStartFirmware);
    case UpdatePath::kSectionsPrepared: {
      const UpdateOutcome prepared = Prepare(device);
      if (!prepared.Succeeded()) return prepared;
      return SectionsUpdate(device, *entry, mode, when, FinishAfterFailure::kStartFirmware);
    }
    default: return UpdateOutcome::Failed(UpdateStep::kNotACableUpdate);
  }
}

}  // namespace

}  // namespace tavix
