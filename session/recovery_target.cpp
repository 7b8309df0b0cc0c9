// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/recovery_target.h"

#include "cable/device_identity.h"
#include "firmware/firmware_catalogue.h"
#include "session/update_offer.h"

namespace tavix {
namespace {

// A device made of what was found, as the device list makes it: with its kind's
// firmware from the folder.
std::unique_ptr<CDevice> DeviceOf(const SDeviceIdentity& found) {
  CFirmwareCatalogue catalogue;
  return std::make_unique<CDevice>(found, catalogue.OfferFor(found.firmwareKind), UpdateOfferOfTheProgram());
}

}  // namespace

int CFirstDevice::AddDevice(const SDeviceIdentity& found) {
  if (!found_) found_ = found;
  return 1;
}

std::unique_ptr<CDevice> CFirstDevice::Take() { return found_ ? DeviceOf(*found_) : nullptr; }

std::unique_ptr<CDevice> IdentifyDeviceOn(const CPortInfo& port) {
  CFirstDevice list;
  IdentifyPort(port, kKindUnknown, list);
  return list.Take();
}

std::unique_ptr<CDevice> SilentDeviceOfKind(const CPortInfo& port, int kind) {
  SDeviceIdentity silent = IdentityOfKind(kind);
  silent.record.port = port;
  silent.record.loader = LoaderState::kBootLoader;
  silent.firmwareKind = FirmwareKindOf(silent.record.kind);
  return DeviceOf(silent);
}

KindChoice ApplyKindChoice(std::optional<int> kind, std::unique_ptr<CDevice>* device) {
  const int reported = (*device)->GetKind();
  const bool inLoader = (*device)->Record().loader != LoaderState::kNone;
  if (!kind) return inLoader && reported == kKindUnknown ? KindChoice::kNeeded : KindChoice::kFits;
  if (reported == *kind) return KindChoice::kFits;
  // A running device tells its own kind; one that cannot (kind 0) is not updated.
  if (!inLoader && reported == kKindUnknown) return KindChoice::kOnlyInLoader;
  if (reported != kKindUnknown) return KindChoice::kDiffers;
  SDeviceIdentity asKind = (*device)->Identity();
  asKind.record.kind = *kind;
  asKind.firmwareKind = *kind;
  *device = DeviceOf(asKind);
  return KindChoice::kFits;
}

}  // namespace tavix
