// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/configured_bus_rate.h"

#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/bus_rate.h"

namespace tavix {

int ReadConfiguredBusRate(CCableLink& link) {
  const SConfiguredRateRead read = ReadConfiguredRate(link);
  switch (read.status) {
    case SConfiguredRateRead::Status::kRead: return read.rateIndex;
    case SConfiguredRateRead::Status::kNotOpened: return 0;
    case SConfiguredRateRead::Status::kBlockFailed: break;
  }
  const int textId = read.failedCopy == 1 ? text_ids::kConfig1ReadFaulty : text_ids::kConfig2ReadFaulty;
  TheApp().MessageBox(FormatText(LoadText(textId), static_cast<unsigned long>(read.failedAddress)));
  return -1;
}

}  // namespace tavix
