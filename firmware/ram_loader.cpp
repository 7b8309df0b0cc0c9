// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/ram_loader.h"

#include "core/shared_values.h"
#include "firmware/burn_layout.h"
#include "transport/channel.h"

namespace tavix {

bool PrepareRamLoader(std::vector<std::uint8_t>& loader, CChannel& channel) {
  if (loader.size() < burn::kLoaderUsedSize) return false;
  // Comes before the XOR, so that the parameters are scrambled too.
  channel.FillLoaderParams(LoaderParams(loader.data() + burn::kLoaderParamsOffset, kLoaderParamsSize));
  for (std::size_t i = 0; i < burn::kLoaderUsedSize; ++i) loader[i] ^= shared::kScramblingKey;
  return true;
}

}  // namespace tavix
