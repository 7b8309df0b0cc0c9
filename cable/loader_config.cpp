// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/loader_config.h"

#include "cable/config_layout.h"
#include "cable/kind_profiles.h"

namespace tavix {

using namespace link;

bool ReadConfigThroughLoader(CCableLink& link, std::span<std::uint8_t, kConfigImageSize> configImage) {
  for (std::size_t offset = 0; offset < kConfigImageSize; offset += kConfigBlockSize) {
    const auto address = static_cast<std::uint32_t>(kLoaderConfigCopy1 + offset);
    // A refusal counts as done for the link; here it means the block was not served.
    if (!link.LoaderTransact(kLoaderRead, address, configImage.data() + offset, kLoaderReadReplyMs) ||
        link.LoaderRefused()) {
      return false;
    }
  }
  return true;
}

int KindOfConfigImage(std::span<const std::uint8_t, kConfigImageSize> configImage) {
  return KindOfHardwareType(configImage[config::kHardwareType]);
}

}  // namespace tavix
