// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the devices of a list offer every update or only newer firmware: the
// program's option for updating every device, read where a list is started.
#include "cable/device.h"
#include "core/command_line.h"
#include "core/tavix_app.h"

namespace tavix {

inline UpdateOffer UpdateOfferOfTheProgram() {
  return TheApp().HasOption(options::kUpdateAll) ? UpdateOffer::kAlways : UpdateOffer::kWhenNewer;
}

}  // namespace tavix
