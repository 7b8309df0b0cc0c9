// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/device.h"

#include <atomic>

#include "cable/identify_cable.h"
#include "cable/kind_profiles.h"
#include "cable/version_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

CDevice::CDevice() = default;

CDevice::CDevice(const SDeviceIdentity& identity, SFirmwareOffer firmware, UpdateOffer offer)
    : identity_(identity), updateOffer_(offer) {
  SetFirmware(std::move(firmware));
}

CDevice::~CDevice() = default;

int CDevice::LookUpFirmware(IFirmwareCatalogue& catalogue) {
  SetFirmware(catalogue.OfferFor(identity_.firmwareKind));
  return firmware_.view ? 1 : 0;
}

void CDevice::SetFirmware(SFirmwareOffer firmware) {
  firmware_ = std::move(firmware);
  availableVersion_ = static_cast<std::int32_t>(OfferedVersion());
  identity_.record.updateAvailable = identity_.record.version < static_cast<std::uint32_t>(availableVersion_) ? 1 : 0;
  identity_.record.busy = 0;
}

void CDevice::FirmwareReplaced() {
  identity_.record.version = OfferedVersion();
  identity_.record.loader = LoaderState::kNone;
  identity_.record.updateAvailable = 0;
}

int CDevice::Identify(IDeviceList& list) {
  return IdentifyPort(identity_.record.port, identity_.record.kind, list);
}

int IdentifyPort(const CPortInfo& port, int believedKind, IDeviceList& list) {
  switch (port.portKind) {
    case kPortCom:
    case kPortUsb: {
      const std::optional<SDeviceIdentity> found = IdentifyCable(port, believedKind);
      if (!found) return 0;
      list.AddDevice(*found);
      return 1;
    }
    case kPortLan: {
      const LanProbeFunction probe = InstalledLanProbe();
      return probe ? probe(port, list) : 0;
    }
    default: return 0;
  }
}

std::string CDevice::GetKindName() const { return LoadText(KindNameTextId(identity_.record.kind)); }

std::string CDevice::GetVersionText() const {
  if (identity_.record.loader != LoaderState::kNone) return LoadText(text_ids::kVersionInLoader);
  return FormatFirmwareVersion(identity_.record.version);
}

std::string CDevice::GetAvailableVersionText() {
  availableVersion_ = static_cast<std::int32_t>(OfferedVersion());
  if (availableVersion_ == 0) return LoadText(text_ids::kNotFound);
  return FormatFirmwareVersion(static_cast<std::uint32_t>(availableVersion_));
}

bool CDevice::IsUpdateable() const {
  return updateOffer_ == UpdateOffer::kAlways || identity_.record.updateAvailable == 1;
}

std::string CDevice::GetHistoryText() const {
  return firmware_.view ? firmware_.view->HistoryText(identity_.record.version) : std::string();
}

bool CDevice::BootIdDiffers() const { return firmware_.view && firmware_.view->BootIdDiffers(identity_.bootIdentity); }

int CDevice::KindFromHardwareType(std::uint8_t hardwareType) { return KindOfHardwareType(hardwareType); }

std::unique_ptr<CDevice> CreateDeviceOfKind(int kind) {
  return std::make_unique<CDevice>(IdentityOfKind(kind));
}

namespace {
// Constructed on first use, so a registration that runs during static initialisation of another
// source file finds the slot ready.
std::atomic<LanProbeFunction>& LanProbeSlot() {
  static std::atomic<LanProbeFunction> slot{nullptr};
  return slot;
}
}  // namespace

bool RegisterLanProbe(LanProbeFunction probe) {
  LanProbeSlot() = probe;
  return true;
}

LanProbeFunction InstalledLanProbe() { return LanProbeSlot().load(); }

}  // namespace tavix
