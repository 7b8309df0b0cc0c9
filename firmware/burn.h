// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware burn procedures. Each drives a link whose device is held in its boot
// loader, and reports where it stopped.
#include "cable/update_mode.h"
#include "firmware/update_outcome.h"
#include "firmware/update_phase.h"

namespace tavix {

class CCableLink;
class CFirmwareImage;

// Whether BurnFirmware can burn the image for the mode: a RAM loader of its full size,
// a section table that starts with it, and a main image that covers every region the
// mode writes. Checked before a device is restarted into its loader, so an image that
// cannot be used never leaves a device there.
bool ImageFitsBurn(const CFirmwareImage& image, UpdateMode mode);
// Where a burn of kinds 2 to 8 begins, by the loader the device waits in: the boot
// loader held (the whole burn), the stub (from the RAM loader on) or the RAM loader
// (the sections from `firstSection` on; the link's channel is open in loader mode).
struct SBurnStart {
  UpdatePhase phase = UpdatePhase::kBootLoaderHeld;
  int firstSection = 1;
};
// Kinds 2 to 8: stub, RAM loader, then the image's regions for the update mode (3, 4
// or 5). `image` is a private copy: its RAM loader is prepared in place. `phases`, if
// given, is told of each phase the burn reaches.
UpdateOutcome BurnFirmware(CCableLink& link, CFirmwareImage& image, UpdateMode mode, bool bootIdDiffers,
                           const SBurnStart& start = {}, IUpdatePhases* phases = nullptr);
// Whether the kind-1 loader still needs the block count that opens a transfer: a
// loader left by a failed transfer already has it and takes blocks.
enum class Kind1Transfer { kOpen, kAlreadyOpen };
// The same check for kind 1: a main image of the whole flash.
bool Kind1ImageFitsBurn(const CFirmwareImage& image);
// Kind 1: the whole 128 KiB image in 128-byte blocks. `phases`, if given, hears of the
// transfer once the loader takes blocks.
UpdateOutcome BurnKind1Firmware(CCableLink& link, const CFirmwareImage& image,
                                Kind1Transfer transfer = Kind1Transfer::kOpen, IUpdatePhases* phases = nullptr);

}  // namespace tavix
