#include "cable/device_kinds.h"

namespace tavix {

// The burn procedures arrive with the firmware update; until then nothing is written.
int CCableDevice::Update(int) { return 0; }
int CFinchDevice::Update(int) { return 0; }
int CPloverDevice::Update(int) { return 0; }
int CEgretDevice::Update(int) { return 0; }

int CPloverDevice::Probe(IDeviceList& list) {
  LanProbeFunction probe = InstalledLanProbe();
  return probe ? probe(*this, list) : 0;
}

int CEgretDevice::Probe(IDeviceList& list) {
  LanProbeFunction probe = InstalledLanProbe();
  return probe ? probe(*this, list) : 0;
}

}  // namespace tavix
