// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One found cable or adapter: where it is, what it is, which firmware it runs and
// which firmware the catalogue holds for it. What differs between kinds comes from the
// kind table; there is one class for every kind.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "cable/cable_link.h"
#include "cable/device_identity.h"
#include "cable/device_record.h"
#include "cable/firmware_offer.h"
#include "cable/update_mode.h"

namespace tavix {

class IProgressDisplay;

// Where a probe puts what it found: the device list. AddDevice must be thread-safe.
class IDeviceList {
 public:
  virtual ~IDeviceList() = default;
  virtual int AddDevice(const SDeviceIdentity& found) = 0;
};


// Whether a device offers its update only when the catalogue holds newer firmware,
// or always (the command line's option for updating every device).
enum class UpdateOffer { kWhenNewer, kAlways };

class CDevice {
 public:
  CDevice();
  explicit CDevice(const SDeviceIdentity& identity, SFirmwareOffer firmware = {},
                   UpdateOffer offer = UpdateOffer::kWhenNewer);
  ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  // What identification found, as a value: a new device made of it is this device
  // without its firmware offer, link and progress display.
  const SDeviceIdentity& Identity() const { return identity_; }

  // Asks the catalogue for the firmware of the device's firmware kind and sets the
  // update-available flag. 1 when the folder has usable firmware.
  int LookUpFirmware(IFirmwareCatalogue& catalogue);
  // Takes an offer as it is and sets the update-available flag.
  void SetFirmware(SFirmwareOffer firmware);
  const SFirmwareOffer& Firmware() const { return firmware_; }
  const IFirmwareOffer* FirmwareOffer() const { return firmware_.view.get(); }

  // Identifies what answers on the device's port and adds it to list (on a LAN
  // candidate: every adapter that answers). The device's kind is what the port is
  // believed to hold. 1 when something was added.
  int Identify(IDeviceList& list);

  std::string GetAccessText() const { return identity_.record.port.GetAccessText(); }
  int GetKind() const { return identity_.record.kind; }
  std::string GetKindName() const;
  std::string GetVersionText() const;
  // "Nicht gefunden" when the catalogue has no file for the kind.
  std::string GetAvailableVersionText();
  std::string GetName() const { return identity_.record.name; }
  int SetName(const std::string& name) {
    identity_.record.name = name;
    return 1;
  }
  std::string GetSerialText() const { return identity_.record.port.GetSerialText(); }
  bool IsUpdateable() const;
  bool IsBusy() const { return identity_.record.busy != 0; }
  int SetBusy(bool busy) {
    identity_.record.busy = busy ? 1 : 0;
    return 1;
  }
  int SetProgress(IProgressDisplay* display) {
    progress_ = display;
    return 1;
  }
  std::string GetHistoryText() const;
  bool BootIdDiffers() const;
  // The device's port went away while it was being worked on (unplugged, hung up):
  // nothing it showed before holds any more.
  bool PortGone() const { return portGone_; }
  void MarkPortGone() { portGone_ = true; }

  static int KindFromHardwareType(std::uint8_t hardwareType);

  // The kind whose firmware the catalogue is asked for; set when the device is
  // identified (0 for a kind outside the table).
  int FirmwareKind() const { return identity_.firmwareKind; }
  void SetFirmwareKind(int kind) { identity_.firmwareKind = kind; }
  // The version of the offered firmware; 0 when nothing usable was offered.
  std::uint32_t OfferedVersion() const { return firmware_.view ? firmware_.view->Version() : 0; }
  // The device runs the offered firmware now.
  void FirmwareReplaced();

  friend bool operator==(const CDevice& a, const CDevice& b) { return a.Record() == b.Record(); }

  CDeviceRecord& Record() { return identity_.record; }
  const CDeviceRecord& Record() const { return identity_.record; }
  CCableLink& Link() { return link_; }
  std::int32_t AvailableVersion() const { return availableVersion_; }
  IProgressDisplay* Progress() const { return progress_; }
  std::array<std::uint8_t, link::kConfigImageSize>& ConfigImage() { return identity_.configImage; }
  const std::array<std::uint8_t, link::kConfigImageSize>& ConfigImage() const { return identity_.configImage; }
  std::array<std::uint8_t, link::kBootIdentitySize>& BootIdentity() { return identity_.bootIdentity; }
  const std::array<std::uint8_t, link::kBootIdentitySize>& BootIdentity() const { return identity_.bootIdentity; }

 private:
  SDeviceIdentity identity_;
  SFirmwareOffer firmware_;
  UpdateOffer updateOffer_ = UpdateOffer::kWhenNewer;
  CCableLink link_;
  std::int32_t availableVersion_ = -1;
  IProgressDisplay* progress_ = nullptr;
  bool portGone_ = false;
};

// Identifies what answers on a port, as CDevice::Identify does for a port believed to
// hold `believedKind`.
int IdentifyPort(const CPortInfo& port, int believedKind, IDeviceList& list);

// The LAN discovery probe of the LAN kinds; the LAN code installs it. Without it a
// LAN probe finds nothing. `candidate` is the LAN candidate's port (no-bind, interface).
using LanProbeFunction = int (*)(const CPortInfo& candidate, IDeviceList& list);
bool RegisterLanProbe(LanProbeFunction probe);
LanProbeFunction InstalledLanProbe();

// A new device of a kind, with nothing else known about it.
std::unique_ptr<CDevice> CreateDeviceOfKind(int kind);

}  // namespace tavix
