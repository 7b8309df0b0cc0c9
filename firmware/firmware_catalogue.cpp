// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/firmware_catalogue.h"

#include "cable/kind_profiles.h"
#include "firmware/firmware_entry.h"

namespace tavix {

SFirmwareOffer OfferOf(std::shared_ptr<const CFirmwareEntry> entry) {
  if (!entry) return {};
  SFirmwareOffer offer;
  offer.view = entry;
  offer.entry = std::move(entry);
  return offer;
}

std::shared_ptr<CFirmwareCatalogue::SKindSlot> CFirmwareCatalogue::SlotOf(int kind) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<SKindSlot>& slot = slots_[static_cast<std::size_t>(kind)];
  if (!slot) slot = std::make_shared<SKindSlot>();
  return slot;
}

SFirmwareOffer CFirmwareCatalogue::OfferFor(int kind) {
  if (!IsKnownKind(kind)) return {};
  // A search that starts while this read runs gets a new slot; this one still ends.
  const std::shared_ptr<SKindSlot> slot = SlotOf(kind);
  std::call_once(slot->read, [&] {
    auto entry = std::make_shared<CFirmwareEntry>(kind);
    if (entry->Load() == 1) slot->offer = OfferOf(std::move(entry));
  });
  return slot->offer;
}

void CFirmwareCatalogue::NewSearch() {
  std::lock_guard lock(mutex_);
  for (auto& slot : slots_) slot.reset();
}

std::shared_ptr<IFirmwareCatalogue> NewFirmwareCatalogue() { return std::make_shared<CFirmwareCatalogue>(); }

}  // namespace tavix
