// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware folder's entries for the devices of one search: each kind's files are
// read once, by the first probe that lists a device of the kind, and every device of
// the kind shares the entry read-only.
#include <array>
#include <memory>
#include <mutex>

#include "cable/device_record.h"
#include "cable/firmware_offer.h"

namespace tavix {

class CFirmwareCatalogue : public IFirmwareCatalogue {
 public:
  SFirmwareOffer OfferFor(int kind) override;
  void NewSearch() override;

 private:
  struct SKindSlot {
    std::once_flag read;
    SFirmwareOffer offer;
  };
  std::shared_ptr<SKindSlot> SlotOf(int kind);

  std::mutex mutex_;  // guards the slots only; no file is read under it
  std::array<std::shared_ptr<SKindSlot>, kKindCount> slots_;
};

// The offer of an entry read elsewhere (null: nothing is offered).
SFirmwareOffer OfferOf(std::shared_ptr<const CFirmwareEntry> entry);

// A catalogue for a new list of devices.
std::shared_ptr<IFirmwareCatalogue> NewFirmwareCatalogue();

}  // namespace tavix
