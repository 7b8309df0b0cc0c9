// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/device_update.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#include "cable/device.h"
#include "cable/kind_profiles.h"
#include "cable/loader_config.h"
#include "firmware/burn.h"
#include "firmware/firmware_entry.h"
#include "firmware/firmware_image.h"
#include "transport/socket_errors.h"

namespace tavix {
namespace {

enum class FinishAfterFailure { kCloseOnly, kStartFirmware };

// The port stays this program's from the update's first open to its end, also while
// the line is closed to be reopened the loader's way: no other program takes the
// cable in between, when it waits in a loader.
class CPortHeldScope {
 public:
  explicit CPortHeldScope(CChannel* channel) : channel_(channel) {
    if (channel_) channel_->HoldAcrossReopen(true);
  }
  ~CPortHeldScope() {
    if (channel_) channel_->HoldAcrossReopen(false);
  }
  CPortHeldScope(const CPortHeldScope&) = delete;
  CPortHeldScope& operator=(const CPortHeldScope&) = delete;

 private:
  CChannel* channel_;
};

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

void Tell(IUpdatePhases* phases, UpdatePhase phase, int detail = -1) {
  if (phases) phases->Reached(phase, detail);
}

// The running firmware is told to restart into its boot loader, which is held there.
// The phase is on record before the command goes out: a device cut off right after it
// may already wait in its boot loader.
bool HoldFromFirmware(CCableLink& link, IUpdatePhases* phases) {
  Tell(phases, UpdatePhase::kRestartSent);
  if (!RestartedAndGreeted(link) || !link.SendBootRequest()) return false;
  Tell(phases, UpdatePhase::kBootLoaderHeld);
  return true;
}

// The user power-cycles the device: its boot loader greets by itself and is held.
bool HoldAfterPowerCycle(CCableLink& link, const SUpdateStart& start, IUpdatePhases* phases) {
  link.Channel()->SetLoaderMode(0);
  if (!link.Open()) return false;
  if (!link.AwaitGreeting(start.greetingWaitMs, start.givenUp) || !link.SendBootRequest()) return false;
  Tell(phases, UpdatePhase::kBootLoaderHeld);
  if (start.greeted) start.greeted();
  return true;
}

// Opens the line to a loader an earlier update left the device in, at the loader's line
// settings. The boot loader and the RAM loader serve the configuration: read, it shows
// that the device still waits there and is of its recorded kind, and gives the settings
// the new configuration keeps. The stub serves nothing; it is taken at its word.
bool ReachLeftLoader(CDevice& device, CCableLink& link, UpdatePhase phase) {
  const bool flashLoader = phase == UpdatePhase::kRamLoaderRunning || phase == UpdatePhase::kBurning;
  link.Channel()->SetLoaderMode(flashLoader ? 1 : 0);
  if (!link.Open()) return false;
  if (phase == UpdatePhase::kStubStarted) return true;
  std::array<std::uint8_t, link::kConfigImageSize> image{};
  if (!ReadConfigThroughLoader(link, image) || KindOfConfigImage(image) != device.GetKind()) {
    link.Close();
    return false;
  }
  device.ConfigImage() = image;
  return true;
}

// Where the burn of kinds 2 to 8 begins, the device brought there.
std::optional<SBurnStart> ReachBurnStart(CDevice& device, CCableLink& link, const SUpdateStart& start,
                                         IUpdatePhases* phases) {
  switch (start.from) {
    case SUpdateStart::From::kFirmware:
      if (!HoldFromFirmware(link, phases)) return std::nullopt;
      return SBurnStart{};
    case SUpdateStart::From::kPowerCycle:
      if (!HoldAfterPowerCycle(link, start, phases)) return std::nullopt;
      return SBurnStart{};
    case SUpdateStart::From::kPhase: break;
  }
  switch (start.phase) {
    case UpdatePhase::kBootLoaderHeld:
    case UpdatePhase::kStubStarted:
    case UpdatePhase::kRamLoaderRunning:
    case UpdatePhase::kBurning:
      if (!ReachLeftLoader(device, link, start.phase)) return std::nullopt;
      return SBurnStart{start.phase, start.phase == UpdatePhase::kBurning ? std::max(1, start.section) : 1};
    default:
      // After the restart alone nobody knows whether the boot loader was held: only a
      // power cycle brings the device to a known state.
      return std::nullopt;
  }
}

// The update of kinds 2 to 8: the device brought to its loader, a private copy of the
// offered images burnt, the new firmware started. Firmware that is not whole is never
// started: a failed burn leaves the device in its loader.
UpdateOutcome SectionsUpdate(CDevice& device, const CFirmwareEntry& entry, UpdateMode mode, const SBuildTime& when,
                             FinishAfterFailure afterFailure, const SUpdateStart& start, IUpdatePhases* phases) {
  // The image is built from the configuration read below when the device waits in a
  // loader; checked here for the mode first, so an unusable one sends nothing.
  if (!ImageFitsBurn(ImageToBurn(entry, device.ConfigImage(), when), mode)) {
    return UpdateOutcome::Failed(UpdateStep::kStub, UpdateCause::kImageUnusable);
  }
  const bool differs = device.BootIdDiffers();
  CCableLink& link = device.Link();
  CLinkProgressScope progress(link, device.Progress());
  if (!link.Attach(device.Record().port)) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  const CPortHeldScope held(link.Channel());
  const std::optional<SBurnStart> burnStart = ReachBurnStart(device, link, start, phases);
  if (!burnStart) return UpdateOutcome::Failed(UpdateStep::kBootLoader, UpdateCause::kNoAnswer);
  CFirmwareImage copy = ImageToBurn(entry, device.ConfigImage(), when);
  const UpdateOutcome outcome = BurnFirmware(link, copy, mode, differs, *burnStart, phases);
  if (outcome.Succeeded()) {
    link.Finish(true);
    device.FirmwareReplaced();
  } else {
    link.Finish(afterFailure == FinishAfterFailure::kStartFirmware);
  }
  return outcome;
}

// Kind 1 writes its whole image whatever the mode; after the last block the cable
// starts by itself, so the link is only closed. A cable whose transfer stopped waits in
// its loader for blocks, which already has its block count.
UpdateOutcome BlockTransferUpdate(CDevice& device, const CFirmwareEntry& entry, const SUpdateStart& start,
                                  IUpdatePhases* phases) {
  if (!Kind1ImageFitsBurn(entry.Image())) return UpdateOutcome::Failed(UpdateStep::kBlock, UpdateCause::kImageUnusable);
  CCableLink& link = device.Link();
  CLinkProgressScope progress(link, device.Progress());
  if (!link.Attach(device.Record().port)) return UpdateOutcome::Failed(UpdateStep::kNoChannel);
  const CPortHeldScope held(link.Channel());
  Kind1Transfer transfer = Kind1Transfer::kOpen;
  bool reached = false;
  switch (start.from) {
    case SUpdateStart::From::kFirmware: reached = HoldFromFirmware(link, phases); break;
    case SUpdateStart::From::kPowerCycle: reached = HoldAfterPowerCycle(link, start, phases); break;
    case SUpdateStart::From::kPhase:
      if (start.phase == UpdatePhase::kBootLoaderHeld || start.phase == UpdatePhase::kBurning) {
        link.Channel()->SetLoaderMode(0);
        reached = link.Open();
        if (start.phase == UpdatePhase::kBurning) transfer = Kind1Transfer::kAlreadyOpen;
      }
      break;
  }
  if (!reached) return UpdateOutcome::Failed(UpdateStep::kBootLoader, UpdateCause::kNoAnswer);
  const UpdateOutcome outcome = BurnKind1Firmware(link, entry.Image(), transfer, phases);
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

UpdateOutcome UpdateOnItsPath(CDevice& device, UpdateMode mode, const SBuildTime& when, const SUpdateStart& start,
                              IUpdatePhases* phases);

}  // namespace

UpdateOutcome UpdateDevice(CDevice& device, UpdateMode mode, const SUpdateStart& start, IUpdatePhases* phases) {
  return UpdateDevice(device, mode, LocalBuildTime(), start, phases);
}

UpdateOutcome UpdateDevice(CDevice& device, UpdateMode mode, const SBuildTime& when, const SUpdateStart& start,
                           IUpdatePhases* phases) {
  UpdateOutcome outcome = UpdateOnItsPath(device, mode, when, start, phases);
  // Whatever step failed, a port that went away is why: no answer could come.
  if (!outcome.Succeeded() && device.Link().PortGone()) {
    outcome.cause = UpdateCause::kPortGone;
    device.MarkPortGone();
  }
  return outcome;
}

namespace {

UpdateOutcome UpdateOnItsPath(CDevice& device, UpdateMode mode, const SBuildTime& when, const SUpdateStart& start,
                              IUpdatePhases* phases) {
  const UpdatePath path = ProfileOf(device.GetKind()).updatePath;
  if (path == UpdatePath::kNone) return UpdateOutcome::Failed(UpdateStep::kNotACableUpdate);
  const CFirmwareEntry* entry = FirmwareEntryOf(device);
  if (!entry) return UpdateOutcome::Failed(UpdateStep::kNoFirmware);
  switch (path) {
    case UpdatePath::kBlockTransfer: return BlockTransferUpdate(device, *entry, start, phases);
    case UpdatePath::kSections: return SectionsUpdate(device, *entry, mode, when, FinishAfterFailure::kCloseOnly, start, phases);
    case UpdatePath::kSectionsRestarted:
      return SectionsUpdate(device, *entry, mode, when, FinishAfterFailure::kStartFirmware, start, phases);
    case UpdatePath::kSectionsPrepared: {
      const UpdateOutcome prepared = Prepare(device);
      if (!prepared.Succeeded()) return prepared;
      return SectionsUpdate(device, *entry, mode, when, FinishAfterFailure::kStartFirmware, start, phases);
    }
    default: return UpdateOutcome::Failed(UpdateStep::kNotACableUpdate);
  }
}

}  // namespace

}  // namespace tavix
