// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's saves confirmed by what the device gives back: each reads the saved part
// again and, when it differs from what was sent or cannot be read, says so in a message
// that names the fields. A save is done only when its check is.
#include <cstdint>
#include <vector>

#include "cable/bus_settings.h"
#include "cable/tuning_options.h"
#include "param/page_model.h"

namespace tavix {

class CDevice;

// sent: the page's payload as the save sent it.
bool ConfirmPageSaved(const CDevice& device, const IPageModel& page, const std::vector<std::uint8_t>& sent,
                      const SPageContext& context);
bool ConfirmBusSaved(const CDevice& device, const SBusSettingsRecord& written);
// Waits out the restart that follows a tuning write.
bool ConfirmTuningSaved(const CDevice& device, const STuningValues& written);

}  // namespace tavix
