#pragma once
// The firmware burn procedures. Each drives a link whose device is held in its boot
// loader, and reports where it stopped.
#include "cable/update_mode.h"
#include "firmware/update_outcome.h"

namespace tavix {

class CCableLink;
class CFirmwareImage;

// Whether BurnFirmware can burn the image for the mode: a RAM loader of its full size,
// a section table that starts with it, and a main image that covers every region the
// mode writes. Checked before a device is restarted into its loader, so an image that
// cannot be used never leaves a device there.
bool ImageFitsBurn(const CFirmwareImage& image, UpdateMode mode);
// Kinds 2 to 8: stub, RAM loader, then the image's regions for the update mode (3, 4
// or 5). `image` is a private copy: its RAM loader is prepared in place.
UpdateOutcome BurnFirmware(CCableLink& link, CFirmwareImage& image, UpdateMode mode, bool bootIdDiffers);
// Whether the kind-1 loader still needs the block count that opens a transfer: a
// loader left by a failed transfer already has it and takes blocks.
enum class Kind1Transfer { kOpen, kAlreadyOpen };
// The same check for kind 1: a main image of the whole flash.
bool Kind1ImageFitsBurn(const CFirmwareImage& image);
// Kind 1: the whole 128 KiB image in 128-byte blocks.
UpdateOutcome BurnKind1Firmware(CCableLink& link, const CFirmwareImage& image,
                                Kind1Transfer transfer = Kind1Transfer::kOpen);

}  // namespace tavix
