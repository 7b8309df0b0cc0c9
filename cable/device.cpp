/*
 * Finds out what answers on a port and carries it into the device list. Identify builds a prober
 * for the port kind and runs its Probe; for a cable, ProbeCable fills the record and hands the
 * object to IDeviceList::AddDevice. The list model then calls LookUpFirmware and keeps a
 * CloneAsKind copy, and Identify copies the prober back into the calling device. Firmware kind and
 * configuration image have to be set before the look-up, which takes both as input.
 */
#include "cable/device.h"

#include <atomic>

#include "cable/device_kinds.h"
#include "cable/kind_profiles.h"
#include "cable/loader_probe.h"
#include "core/tavix_app.h"
#include "cable/version_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

CDevice::CDevice() = default;
CDevice::~CDevice() = default;

int CDevice::LookUpFirmware() {
  FirmwareLookUp lookUp = InstalledFirmwareLookUp();
  offer_ = lookUp ? lookUp(firmwareKind_, configImage_) : nullptr;
  availableVersion_ = static_cast<std::int32_t>(OfferedVersion());
  // Without an offer the right side is 0 and no unsigned version is below it, so the flag stays 0.
  // Version 0x123 against an offered 0x130 gives 1; a cable waiting in a loader has version 0, so
  // an offer with a nonzero version counts as newer.
  record_.updateAvailable = record_.version < static_cast<std::uint32_t>(availableVersion_) ? 1 : 0;
  record_.busy = 0;
  return offer_ ? 1 : 0;
}

void CDevice::SetFirmwareOffer(std::unique_ptr<IFirmwareOffer> offer) { offer_ = std::move(offer); }

// Takes the version from offer_, so the burnt offer must still be set here; with none the record
// would get version 0.
void CDevice::FirmwareReplaced() {
  record_.version = OfferedVersion();
  record_.loader = LoaderState::kNone;
  record_.updateAvailable = 0;
}

// Identify calls Probe again, but on classes that override it, so the two do not recurse.
int CDevice::Probe(IDeviceList& list) { return Identify(list); }

std::string CDevice::GetAccessText() const { return record_.port.GetAccessText(); }

int CDevice::Identify(IDeviceList& list) {
  std::unique_ptr<CDevice> prober;
  switch (record_.port.portKind) {
    case kPortCom: prober = std::make_unique<CFinchDevice>(); break;
    case kPortUsb: prober = std::make_unique<CHeronDevice>(); break;
    case kPortLan: prober = std::make_unique<CEgretDevice>(); break;
    default: return 0;
  }
  // Brings the port over, and also overwrites the kind the prober's constructor put in the record.
  // A cable's fallback kind survives because CCableDevice keeps it in defaultKind_, outside the
  // record.
  prober->CopyFrom(*this);
  int result = prober->Probe(list);
  // A failed probe leaves this device as it was.
  if (result != 0) CopyFrom(*prober);
  return result;
}

int CDevice::ProbeCable(IDeviceList& list, int defaultKind) {
  if (!link_.Attach(record_.port)) return 0;
  int version = 0;
  bool extended = false;
  if (link_.QueryVersion(&version, &extended)) return AddRunningCable(list, defaultKind, version, extended);
  LoaderFinding finding = ProbeLoader(link_, configImage_, bootIdentity_);
  if (finding.state == LoaderState::kLoaderStub) {
    // The stub runs from RAM and has written no flash: started at address 0 the device
    // comes up as it was before the update began (or in its boot loader, found below).
    StartFirmwareFromLoader(link_, finding);
    if (link_.QueryVersion(&version, &extended)) return AddRunningCable(list, defaultKind, version, extended);
    // The start command has moved the device on, so the first finding no longer tells where it
    // waits.
    finding = ProbeLoader(link_, configImage_, bootIdentity_);
  }
  if (finding.state == LoaderState::kNone) return 0;
  return AddCableInLoader(list, finding);
}

int CDevice::AddRunningCable(IDeviceList& list, int defaultKind, int version, bool extended) {
  record_.version = static_cast<std::uint32_t>(version);
  record_.loader = LoaderState::kNone;
  if (extended) {
    record_.kind = KindFromHardwareType(link_.ReadHardwareType());
    // A device whose identity cannot be read is still listed.
    link_.ReadIdentity(configImage_, bootIdentity_);
  } else {
    record_.kind = defaultKind;
  }
  // Only the firmware kind falls back to 0; the record keeps the number as reported, and
  // GetKindName works from that.
  firmwareKind_ = IsKnownKind(record_.kind) ? record_.kind : kKindUnknown;
  list.AddDevice(*this);
  return 1;
}

int CDevice::AddCableInLoader(IDeviceList& list, const LoaderFinding& finding) {
  record_.version = 0;
  record_.loader = finding.state;
  record_.kind = finding.kind;
  // Bytes left by an earlier read of this object must not pass for this cable's.
  if (!finding.identityRead) {
    configImage_.fill(0);
    bootIdentity_.fill(0);
  }
  firmwareKind_ = IsKnownKind(record_.kind) ? record_.kind : kKindUnknown;
  list.AddDevice(*this);
  return 1;
}

std::string CDevice::GetKindName() const { return LoadText(KindNameTextId(record_.kind)); }

std::string CDevice::GetVersionText() const {
  // The record's version is 0 in a loader and would otherwise be formatted like a real one.
  if (record_.loader != LoaderState::kNone) return LoadText(text_ids::kVersionInLoader);
  return FormatFirmwareVersion(record_.version);
}

std::string CDevice::GetAvailableVersionText() {
  availableVersion_ = static_cast<std::int32_t>(OfferedVersion());
  if (availableVersion_ == 0) return LoadText(text_ids::kNotFound);
  return FormatFirmwareVersion(static_cast<std::uint32_t>(availableVersion_));
}

bool CDevice::IsUpdateable() const {
  return TheApp().HasOption(options::kUpdateAll) || record_.updateAvailable == 1;
}

std::string CDevice::GetHistoryText() const { return offer_ ? offer_->HistoryText(record_.version) : std::string(); }

// False also when there is no offer to compare with.
bool CDevice::BootIdDiffers() const { return offer_ && offer_->BootIdDiffers(bootIdentity_); }

int CDevice::KindFromHardwareType(std::uint8_t hardwareType) { return KindOfHardwareType(hardwareType); }

std::unique_ptr<CDevice> CDevice::CloneAsKind() const {
  // A kind outside the table yields a CUnknownDevice, yet CopyFrom then puts the original number
  // back into its record.
  std::unique_ptr<CDevice> clone = CreateDeviceOfKind(record_.kind);
  clone->CopyFrom(*this);
  return clone;
}

void CDevice::CopyFrom(const CDevice& other) {
  if (&other == this) return;
  record_ = other.record_;
  firmwareKind_ = other.firmwareKind_;
  // Each device owns its offer, so the copy stays valid after the source is destroyed.
  offer_ = other.offer_ ? other.offer_->Clone() : nullptr;
  bootIdentity_ = other.bootIdentity_;
}

std::unique_ptr<CDevice> CreateDeviceOfKind(int kind) {
  switch (kind) {
    case kKindFinch: return std::make_unique<CFinchDevice>();
    case kKindHeron: return std::make_unique<CHeronDevice>();
    case kKindOsprey: return std::make_unique<COspreyDevice>();
    case kKindMerlin: return std::make_unique<CMerlinDevice>();
    case kKindPlover: return std::make_unique<CPloverDevice>();
    case kKindEgret: return std::make_unique<CEgretDevice>();
    case kKindWren: return std::make_unique<CWrenDevice>();
    case kKindKestrel: return std::make_unique<CKestrelDevice>();
    default: return std::make_unique<CUnknownDevice>();
  }
}

int CPloverDevice::Probe(IDeviceList& list) {
  // Read once into a local, so the null test and the call use the same pointer even if another
  // thread registers a probe in between.
  LanProbeFunction probe = InstalledLanProbe();
  return probe ? probe(*this, list) : 0;
}

int CEgretDevice::Probe(IDeviceList& list) {
  LanProbeFunction probe = InstalledLanProbe();
  return probe ? probe(*this, list) : 0;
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

namespace {
std::atomic<FirmwareLookUp>& FirmwareLookUpSlot() {
  static std::atomic<FirmwareLookUp> slot{nullptr};
  return slot;
}
}  // namespace

// A later call replaces the earlier look-up; devices keep the offers they already hold.
bool InstallFirmwareLookUp(FirmwareLookUp lookUp) {
  FirmwareLookUpSlot() = lookUp;
  return true;
}

FirmwareLookUp InstalledFirmwareLookUp() { return FirmwareLookUpSlot().load(); }

}  // namespace tavix
