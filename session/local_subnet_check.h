// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The subnet check the commands on a LAN adapter run first: the user is told to set
// the adapter's network settings when no local subnet holds it.
namespace tavix {

class CDevice;

// The rule for the current device (-4 without one).
int IsCurrentDeviceInLocalSubnet();

// The device was found on a LAN port: the subnet rule applies to it.
bool IsLanDevice(const CDevice& device);

// True when a command on the device may go on. A LAN device that the check does not
// find in a local subnet gives message 2003 and false.
bool ConfirmLocalSubnet(const CDevice& device);

}  // namespace tavix
