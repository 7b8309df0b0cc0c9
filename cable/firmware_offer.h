#pragma once
// What the firmware folder holds for a device, as the device model sees it. The
// firmware catalogue above this layer makes the offers and installs the look-up, so
// the device model does not depend on how firmware files are found and read.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "cable/link_protocol.h"

namespace tavix {

class IFirmwareOffer {
 public:
  virtual ~IFirmwareOffer() = default;
  virtual std::unique_ptr<IFirmwareOffer> Clone() const = 0;
  // Three packed decimal digits: 0x123 is 1.23.
  virtual std::uint32_t Version() const = 0;
  // The version history sections of the versions from + 1 to the offer's; empty when
  // there is none.
  virtual std::string HistoryText(std::uint32_t from) const = 0;
  // True when the offer's boot loader is not the one the device reported.
  virtual bool BootIdDiffers(std::span<const std::uint8_t, link::kBootIdentitySize> bootIdentity) const = 0;
};

// Loads the offer for a firmware kind; `currentConfig` is the device's configuration
// copy, whose device-specific fields new configuration blocks keep. Null when the
// folder has nothing usable for the kind.
using FirmwareLookUp = std::unique_ptr<IFirmwareOffer> (*)(int kind, std::span<const std::uint8_t> currentConfig);
bool InstallFirmwareLookUp(FirmwareLookUp lookUp);
FirmwareLookUp InstalledFirmwareLookUp();

}  // namespace tavix
