#include "cable/identify_cable.h"

#include "cable/cable_link.h"
#include "cable/kind_profiles.h"
#include "cable/loader_probe.h"

namespace tavix {
namespace {

SDeviceIdentity RunningCable(CCableLink& link, const CPortInfo& port, int believedKind, int version, bool extended) {
  SDeviceIdentity found;
  found.record.port = port;
  found.record.version = static_cast<std::uint32_t>(version);
  found.record.loader = LoaderState::kNone;
  if (extended) {
    found.record.kind = KindOfHardwareType(link.ReadHardwareType());
    // A device whose identity cannot be read is still listed, with what was read.
    link.ReadIdentity(found.configImage, found.bootIdentity);
  } else {
    found.record.kind = ProfileOf(believedKind).defaultKind;
  }
  found.firmwareKind = FirmwareKindOf(found.record.kind);
  return found;
}

SDeviceIdentity CableInLoader(const CPortInfo& port, const LoaderFinding& finding, const SDeviceIdentity& read) {
  SDeviceIdentity found;
  found.record.port = port;
  found.record.version = 0;
  found.record.loader = finding.state;
  found.record.kind = finding.kind;
  if (finding.identityRead) {
    found.configImage = read.configImage;
    found.bootIdentity = read.bootIdentity;
  }
  found.firmwareKind = FirmwareKindOf(found.record.kind);
  return found;
}

}  // namespace

std::optional<SDeviceIdentity> IdentifyCable(const CPortInfo& port, int believedKind, const SProbeSwitches& switches) {
  CCableLink link;
  if (!link.Attach(port)) return std::nullopt;
  int version = 0;
  bool extended = false;
  if (link.QueryVersion(&version, &extended)) return RunningCable(link, port, believedKind, version, extended);
  if (!switches.mayProbeLoaders) return std::nullopt;
  SDeviceIdentity read;
  LoaderFinding finding = ProbeLoader(link, read.configImage, read.bootIdentity);
  if (finding.state == LoaderState::kLoaderStub) {
    // The stub runs from RAM and has written no flash: started at address 0 the device
    // comes up as it was before the update began (or in its boot loader, found below).
    StartFirmwareFromLoader(link, finding);
    if (link.QueryVersion(&version, &extended)) return RunningCable(link, port, believedKind, version, extended);
    finding = ProbeLoader(link, read.configImage, read.bootIdentity);
  }
  if (finding.state == LoaderState::kNone) return std::nullopt;
  return CableInLoader(port, finding, read);
}

}  // namespace tavix
