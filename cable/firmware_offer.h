// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the firmware folder holds for a device, as the device model sees it. The
// firmware catalogue above this layer reads the files and hands out the offers, so
// the device model does not depend on how firmware files are found and read.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "cable/link_protocol.h"

namespace tavix {

// The firmware of one kind as the catalogue read it; defined by the firmware layer,
// which alone looks inside.
class CFirmwareEntry;

class IFirmwareOffer {
 public:
  virtual ~IFirmwareOffer() = default;
  // Three packed decimal digits: 0x123 is 1.23.
  virtual std::uint32_t Version() const = 0;
  // The version history sections of the versions from + 1 to the offer's; empty when
  // there is none.
  virtual std::string HistoryText(std::uint32_t from) const = 0;
  // True when the offer's boot loader is not the one the device reported.
  virtual bool BootIdDiffers(std::span<const std::uint8_t, link::kBootIdentitySize> bootIdentity) const = 0;
};

// One kind's firmware, shared read-only by every device of the kind: the device model
// asks the view, the update burns the entry. Both are the same object, or both null
// when the folder has nothing usable for the kind.
struct SFirmwareOffer {
  std::shared_ptr<const IFirmwareOffer> view;
  std::shared_ptr<const CFirmwareEntry> entry;
};

// The firmware of every kind for the devices of one search. Each kind's files are read
// at most once between two calls of NewSearch, on the first thread that asks, and
// then shared; safe to ask from several threads at once.
class IFirmwareCatalogue {
 public:
  virtual ~IFirmwareCatalogue() = default;
  virtual SFirmwareOffer OfferFor(int kind) = 0;
  // Forgets what was read: the next search sees the folder as it is then.
  virtual void NewSearch() = 0;
};

}  // namespace tavix
