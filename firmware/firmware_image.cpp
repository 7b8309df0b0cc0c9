// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/firmware_image.h"

#include <algorithm>

#include "core/texts.h"
#include "firmware/firmware_layout.h"

namespace tavix {

void CFirmwareImage::Release() {
  // Swapping with empty vectors gives the memory back; clear() would keep it.
  std::vector<std::uint8_t>().swap(bootLoaderImage_);
  std::vector<std::uint8_t>().swap(mainImage_);
  std::vector<std::uint8_t>().swap(loaderImage_);
  version_ = 0;
}

std::string CFirmwareImage::GetVersionText() const { return FormatFirmwareVersion(version_); }

bool CFirmwareImage::BootIdDiffers(std::span<const std::uint8_t> bootIdentity) const {
  using namespace fwlayout;
  // Without a main image there is nothing to compare, so the answer is no difference. Bytes 0x2FF8
  // to 0x2FFB must exist before the iterators below are formed.
  if (mainImage_.size() < kBootIdentity + kBootIdentitySize) return false;
  if (bootIdentity.size() < kDeviceBootIdentityOffset + kBootIdentitySize) return true;
  return !std::equal(mainImage_.begin() + kBootIdentity,
                     mainImage_.begin() + kBootIdentity + kBootIdentitySize,
                     bootIdentity.begin() + kDeviceBootIdentityOffset);
}


}  // namespace tavix
