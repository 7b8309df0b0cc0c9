#include "cable/device_kinds.h"
#include "firmware/firmware_image.h"

namespace tavix {
namespace {

enum class FinishAfterFailure { kCloseOnly, kStartFirmware };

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
// private copy of the catalogue's images, start the new firmware.
int StandardUpdate(CDevice& device, int mode, FinishAfterFailure afterFailure) {
  const bool differs = device.BootIdDiffers();
  CCableLink& link = device.Link();
  link.SetProgress(device.Progress());
  int result = 0;
  if (link.Attach(device.Record().port) && RestartIntoBootLoader(link)) {
    link.SendBootRequest();
    bool burnt = false;
    {
      CFirmwareImage copy = device.Firmware().Image();
      burnt = link.BurnFirmware(copy, mode, differs) == 1;
    }
    if (burnt) {
      link.Finish(true);
      device.Record().version = device.Firmware().GetVersion();
      device.Record().updateAvailable = 0;
      result = 1;
    } else {
      link.Finish(afterFailure == FinishAfterFailure::kStartFirmware);
    }
  }
  link.SetProgress(nullptr);
  return result;
}

}  // namespace

int CCableDevice::Update(int mode) { return StandardUpdate(*this, mode, FinishAfterFailure::kCloseOnly); }

// Kind 1 writes its whole image whatever the mode; after the last block the cable
// starts by itself, so the link is only closed. A cable that does not take the restart
// may wait in its boot loader (it came up over an unfinished transfer): held by 'b' it
// takes the transfer all the same.
int CFinchDevice::Update(int) {
  CCableLink& link = link_;
  link.SetProgress(progress_);
  int result = 0;
  if (link.Attach(record_.port)) {
    const bool restarted = link.Restart() && link.WaitForGreeting();
    if (restarted || link.Open()) {
      link.SendBootRequest();
      bool burnt = false;
      {
        CFirmwareImage copy = firmware_.Image();
        burnt = link.BurnKind1Firmware(copy) == 1;
      }
      link.Finish(false);
      if (burnt) {
        record_.version = firmware_.GetVersion();
        record_.updateAvailable = 0;
        result = 1;
      }
    }
  }
  link.SetProgress(nullptr);
  return result;
}

// The Plover's loader is started again also after a failed burn.
int CPloverDevice::Update(int mode) { return StandardUpdate(*this, mode, FinishAfterFailure::kStartFirmware); }

// The Egret is updated over the LAN; that update is not part of the cable update.
int CEgretDevice::Update(int) { return 0; }

int CPloverDevice::Probe(IDeviceList& list) {
  LanProbeFunction probe = InstalledLanProbe();
  return probe ? probe(*this, list) : 0;
}

int CEgretDevice::Probe(IDeviceList& list) {
  LanProbeFunction probe = InstalledLanProbe();
  return probe ? probe(*this, list) : 0;
}

}  // namespace tavix
