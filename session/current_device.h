// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The device of the row the user selected last; the commands on "the device" act on
// it. The device list owns the device; null when no row is selected.
namespace tavix {

class CDevice;

CDevice* CurrentDevice();
void SetCurrentDevice(CDevice* device);

}  // namespace tavix
