// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency loader: brings back a LAN adapter whose firmware no longer runs. The
// adapter still answers broadcasts on UDP port 291; the loader either only starts its
// main program, or sends it a whole firmware image block by block and then starts it.
// It exists only while the command runs, and holds the PC's UDP port 292 meanwhile.
#include <string>

#include "lan/emergency_socket.h"

namespace tavix {

class CEmergencyLoader {
 public:
  // firmwareDirectory: where the LAN firmware files lie, ending in '/'.
  CEmergencyLoader(EmergencyMessages messages, std::string firmwareDirectory, IProgressDisplay* progress);

  // Port 292 on any address, with no-bind 1 and interface 0.
  bool Open();
  // Wakes the adapter, then starts its main program (startOnly) or transfers the image
  // of the firmware folder and starts that. True on success; the messages of the steps
  // have been shown.
  bool Run(bool startOnly);

  CEmergencySocket& Socket() { return socket_; }

 private:
  bool WakeAdapter();
  bool Transfer();

  CEmergencySocket socket_;
  IProgressDisplay* progress_;
};

}  // namespace tavix
