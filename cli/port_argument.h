// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PORT of a command: "COMn" through the program's port table, a device path,
// "IP:a.b.c.d" for a LAN adapter, or "USB" for the USB cable. A device path that the table does not hold gets the
// first free COM number for this run, so that the channel, which opens ports by COM
// number, can open it.
#include <string>

#include "transport/port_info.h"

namespace tavix::cli {

struct ResolvedPort {
  CPortInfo port;
  std::string comName;  // "COM3", "IP:198.18.0.2" for a LAN adapter, "USB"
  std::string path;     // the device path behind it, the adapter's address, the cable's USB identity
  bool IsLan() const { return port.portKind == kPortLan; }
  bool IsUsb() const { return port.portKind == kPortUsb; }
};

struct PortProblem {
  int exitCode = 0;
  std::string message;
};

// False with the problem when text names no usable port.
bool ResolvePort(const std::string& text, ResolvedPort* resolved, PortProblem* problem);

// True when text names a LAN adapter ("IP:" in any letter case), valid or not.
bool IsLanPortText(const std::string& text);

// Opens and closes the port the way the link will. False with the reason when it
// does not open (missing, not a serial port, in use, no permission).
bool CheckPortOpens(const ResolvedPort& resolved, PortProblem* problem);

}  // namespace tavix::cli
