// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cable's normal firmware: it answers framed commands.
#include "sim/device_core.h"

namespace tavix::sim {

class CFirmwareMode : public CDeviceMode {
 public:
  DeviceModeId Id() const override { return DeviceModeId::Firmware; }
  void OnByte(std::uint8_t byte, CDeviceCore& core) override;
};

}  // namespace tavix::sim
