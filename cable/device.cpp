#include "cable/device.h"

#include <atomic>

#include "cable/device_kinds.h"
#include "core/tavix_app.h"
#include "cable/cable_text_ids.h"
#include "core/texts.h"
#include "firmware/hardware_type.h"

namespace tavix {

CDevice::CDevice() = default;
CDevice::~CDevice() = default;

int CDevice::Update(int) { return 0; }

int CDevice::LookUpFirmware() {
  int result = firmware_.Load(configImage_);
  availableVersion_ = static_cast<std::int32_t>(firmware_.GetVersion());
  record_.updateAvailable = record_.version < static_cast<std::uint32_t>(availableVersion_) ? 1 : 0;
  record_.busy = 0;
  return result;
}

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
  prober->CopyFrom(*this);
  int result = prober->Probe(list);
  if (result != 0) CopyFrom(*prober);
  return result;
}

int CDevice::ProbeCable(IDeviceList& list, int defaultKind) {
  if (!link_.Attach(record_.port)) return 0;
  int version = 0;
  bool extended = false;
  if (!link_.QueryVersion(&version, &extended)) return 0;
  record_.version = static_cast<std::uint32_t>(version);
  if (extended) {
    record_.kind = KindFromHardwareType(link_.ReadHardwareType());
    // A device whose identity cannot be read is still listed.
    link_.ReadIdentity(configImage_, bootIdentity_);
  } else {
    record_.kind = defaultKind;
  }
  firmware_.SetKind(record_.kind >= 1 && record_.kind <= 8 ? record_.kind : 0);
  list.AddDevice(*this);
  return 1;
}

std::string CDevice::GetKindName() const { return LoadText(kKindNameTextBase + record_.kind); }

std::string CDevice::GetVersionText() const { return FormatFirmwareVersion(record_.version); }

std::string CDevice::GetAvailableVersionText() {
  availableVersion_ = static_cast<std::int32_t>(firmware_.GetVersion());
  if (availableVersion_ == 0) return LoadText(text_ids::kNotFound);
  return FormatFirmwareVersion(static_cast<std::uint32_t>(availableVersion_));
}

bool CDevice::IsUpdateable() const {
  return TheApp().HasOption(options::kUpdateAll) || record_.updateAvailable == 1;
}

std::string CDevice::GetHistoryText() const {
  return firmware_.GetHistoryText(record_.version, firmware_.GetVersion());
}

bool CDevice::BootIdDiffers() const { return firmware_.Image().BootIdDiffers(bootIdentity_); }

int CDevice::KindFromHardwareType(std::uint8_t hardwareType) { return KindOfHardwareType(hardwareType); }

std::unique_ptr<CDevice> CDevice::CloneAsKind() const {
  std::unique_ptr<CDevice> clone = CreateDeviceOfKind(record_.kind);
  clone->CopyFrom(*this);
  return clone;
}

void CDevice::CopyFrom(const CDevice& other) {
  if (&other == this) return;
  record_ = other.record_;
  firmware_ = other.firmware_;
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

namespace {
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
