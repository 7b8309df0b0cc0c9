// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The state of every COM port of the table, as the terminal's ports command and the
// window's port chooser show it: free, in use by a PID, console, locked, ignored by
// udev, no device.
#include <string>
#include <vector>

#include "transport/port_survey.h"

namespace tavix {

struct ComPortState {
  int comIndex = 0;  // 0-based
  std::string path;
  PortStatus status;
};

// The table looked at afresh (a port plugged in since start included), with one
// survey for all of its ports.
std::vector<ComPortState> SurveyComPorts();

// The state in the user's language: "in use by PID 4711 (minicom)".
std::string PortStatusText(const PortStatus& status);

}  // namespace tavix
