// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/local_subnet_check.h"

#include "cable/device.h"
#include "core/tavix_app.h"
#include "generated/text_ids.h"
#include "lan/lan_subnet.h"
#include "session/current_device.h"

namespace tavix {

int IsCurrentDeviceInLocalSubnet() {
  const CDevice* device = CurrentDevice();
  return device ? IsInLocalSubnet(*device) : kOutsideLocalSubnets;
}

bool IsLanDevice(const CDevice& device) { return device.Record().port.portKind == kPortLan; }

bool ConfirmLocalSubnet(const CDevice& device) {
  if (!IsLanDevice(device)) return true;
  if (IsInLocalSubnet(device) == kInLocalSubnet) return true;
  TheApp().MessageBoxId(text_ids::kLanOutsideSubnet);
  return false;
}

}  // namespace tavix
