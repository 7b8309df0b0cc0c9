#pragma once
// One found cable or adapter: where it is, what it is, which firmware it runs and
// which firmware the catalogue holds for it. One subclass per kind supplies the
// update and the probe.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "cable/cable_link.h"
#include "cable/device_record.h"
#include "cable/firmware_offer.h"

namespace tavix {

class CDevice;
class IProgressDisplay;
struct LoaderFinding;

// Where a probe puts what it found: the device list. AddDevice must be thread-safe;
// it keeps its own copy of the device.
class IDeviceList {
 public:
  virtual ~IDeviceList() = default;
  virtual int AddDevice(CDevice& device) = 0;
};

// Update modes.
enum UpdateMode : int { kUpdatePlain = 3, kUpdateFactoryDefaults = 4, kUpdateBootstrap = 5 };

class CDevice {
 public:
  CDevice();
  virtual ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  // Asks the installed firmware catalogue for the firmware of the device's firmware
  // kind and sets the update-available flag. 1 when the folder has usable firmware.
  int LookUpFirmware();
  // 1 when a device was found and added to list. The base class probes by port kind.
  virtual int Probe(IDeviceList& list);
  virtual std::string GetAccessText() const;

  int Identify(IDeviceList& list);

  int GetKind() const { return record_.kind; }
  std::string GetKindName() const;
  std::string GetVersionText() const;
  // "Nicht gefunden" when the catalogue has no file for the kind.
  std::string GetAvailableVersionText();
  std::string GetName() const { return record_.name; }
  int SetName(const std::string& name) {
    record_.name = name;
    return 1;
  }
  std::string GetSerialText() const { return record_.port.GetSerialText(); }
  bool IsUpdateable() const;
  bool IsBusy() const { return record_.busy != 0; }
  int SetBusy(bool busy) {
    record_.busy = busy ? 1 : 0;
    return 1;
  }
  int SetProgress(IProgressDisplay* display) {
    progress_ = display;
    return 1;
  }
  std::string GetHistoryText() const;
  bool BootIdDiffers() const;

  static int KindFromHardwareType(std::uint8_t hardwareType);

  // The kind whose firmware the catalogue is asked for; set when the device is
  // identified (0 for a kind outside the table).
  int FirmwareKind() const { return firmwareKind_; }
  void SetFirmwareKind(int kind) { firmwareKind_ = kind; }
  // What the catalogue offered at the last look-up; null before it or when the folder
  // had nothing for the kind.
  const IFirmwareOffer* FirmwareOffer() const { return offer_.get(); }
  IFirmwareOffer* FirmwareOffer() { return offer_.get(); }
  void SetFirmwareOffer(std::unique_ptr<IFirmwareOffer> offer);
  // The version of the offered firmware; 0 when nothing usable was offered.
  std::uint32_t OfferedVersion() const { return offer_ ? offer_->Version() : 0; }
  // The device runs the offered firmware now.
  void FirmwareReplaced();

  // A new object of the class of the record's kind holding a copy of this one.
  std::unique_ptr<CDevice> CloneAsKind() const;
  // Copies the record, the catalogue entry and the boot identity; not the link, the
  // progress display, the available version or the configuration image.
  void CopyFrom(const CDevice& other);

  friend bool operator==(const CDevice& a, const CDevice& b) { return a.record_ == b.record_; }

  CDeviceRecord& Record() { return record_; }
  const CDeviceRecord& Record() const { return record_; }
  CCableLink& Link() { return link_; }
  std::int32_t AvailableVersion() const { return availableVersion_; }
  IProgressDisplay* Progress() const { return progress_; }
  std::array<std::uint8_t, link::kConfigImageSize>& ConfigImage() { return configImage_; }
  const std::array<std::uint8_t, link::kConfigImageSize>& ConfigImage() const { return configImage_; }
  std::array<std::uint8_t, link::kBootIdentitySize>& BootIdentity() { return bootIdentity_; }
  const std::array<std::uint8_t, link::kBootIdentitySize>& BootIdentity() const { return bootIdentity_; }

 protected:
  // What a cable answers to 'V' decides its kind; defaultKind is taken when the reply
  // is not extended. A cable that does not answer may wait in a loader: it is listed
  // as such, with the kind where the loader tells it.
  int ProbeCable(IDeviceList& list, int defaultKind);

  CCableLink link_;
  CDeviceRecord record_;
  std::int32_t availableVersion_ = -1;
  int firmwareKind_ = 0;
  std::unique_ptr<IFirmwareOffer> offer_;
  IProgressDisplay* progress_ = nullptr;
  // Zero until read: the configuration fields a new image carries over then stay 0.
  std::array<std::uint8_t, link::kConfigImageSize> configImage_{};
  std::array<std::uint8_t, link::kBootIdentitySize> bootIdentity_{};

 private:
  int AddRunningCable(IDeviceList& list, int defaultKind, int version, bool extended);
  int AddCableInLoader(IDeviceList& list, const LoaderFinding& finding);
};

// The LAN discovery probe of the LAN kinds; the LAN code installs it. Without it a
// LAN probe finds nothing.
using LanProbeFunction = int (*)(CDevice& prober, IDeviceList& list);
bool RegisterLanProbe(LanProbeFunction probe);
LanProbeFunction InstalledLanProbe();

// A new device object of the class of a kind (kinds outside 1..8: the unknown device).
std::unique_ptr<CDevice> CreateDeviceOfKind(int kind);

}  // namespace tavix
