// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The packet-capture driver service that the program registers at start-up and
// removes at exit on the system it was first written for. Nothing on Linux needs
// registering (no feature sends or receives raw frames through such a driver), so
// both steps do nothing and the service always counts as not installed.
namespace tavix {

// 1 when the service runs or was created by this call; here always 0.
int InstallPacketDriverService();

// Removes the service only if this run's install created it; here never.
void RemovePacketDriverService();

}  // namespace tavix
