#pragma once
// The PORT of a command: "COMn" through the program's port table, or a device path.
// A device path that the table does not hold gets the first free COM number for this
// run, so that the channel, which opens ports by COM number, can open it.
#include <string>

#include "transport/port_info.h"

namespace tavix::cli {

struct ResolvedPort {
  CPortInfo port;
  std::string comName;  // "COM3"
  std::string path;     // the device path behind it
};

struct PortProblem {
  int exitCode = 0;
  std::string message;
};

// False with the problem when text names no usable port.
bool ResolvePort(const std::string& text, ResolvedPort* resolved, PortProblem* problem);

// Opens and closes the port the way the link will. False with the reason when it
// does not open (missing, not a serial port, in use, no permission).
bool CheckPortOpens(const ResolvedPort& resolved, PortProblem* problem);

}  // namespace tavix::cli
