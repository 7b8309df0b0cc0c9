// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency loader as both front ends run it: the question that chooses between
// starting the adapter's main program and a full transfer, the progress bar from
// "Launching emergency-loader" to hidden, the loader itself and the message that ends
// it. And the row an adapter in the emergency state gets in the device list.
#include <cstdint>
#include <optional>
#include <string>

namespace tavix {

class IDeviceList;
class IProgressDisplay;

// The name of the row of an adapter in the emergency state.
inline constexpr char kEmergencyRowName[] = "Emergency-Loader";

// Question 1208 "Run main program?": true (Yes) only starts the main program, false (No)
// transfers the firmware; none when it was cancelled.
std::optional<bool> AskEmergencyStartOnly();

struct EmergencyOutcome {
  bool succeeded = false;
  int blocks = 0;                           // block exchanges the adapter accepted
  std::optional<std::uint32_t> failedAt;    // the block the transfer stopped at
};

// Runs the command on the calling thread; its messages (and 1210 or 1209 at the end)
// go through the application's message box.
EmergencyOutcome RunEmergencyLoader(bool startOnly, IProgressDisplay& progress);

// The folder of the LAN firmware files: the -BS= folder of the command line, else the
// firmware folder. Ends in '/'.
std::string LanFirmwareDirectory();

// Adds the row "Emergency-Loader" (kind 0, nothing to update, access unknown); the list
// keeps it only once.
void AddEmergencyLoaderRow(IDeviceList& list);

}  // namespace tavix
