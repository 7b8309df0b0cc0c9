// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A device tree of the test program's own, so that its tests can plug serial ports in
// and pull them out as the kernel shows them to a program, while neither it nor any
// program it starts ever sees a serial port of this machine. Before main runs, the
// program moves into a mount namespace of its own where /sys/class/tty and /run/lock
// are empty tmpfs and /dev an overlay whose changes stay in that namespace (its
// pseudo-terminals and shared memory as they were).
#include <string>

namespace tavix::testing {

// Why the program has no device tree of its own (it needs root for the mounts); empty
// when it has one.
const std::string& PrivateDeviceTreeProblem();

// Shows a pseudo-terminal as the serial device NAME ("ttyUSB0"): the device /dev/NAME
// (the terminal's node bound there) and the class entry /sys/class/tty/NAME, as a
// USB-serial adapter plugged in gives them. False with *error when it cannot.
bool PlugInPort(const std::string& name, const std::string& ptyPath, std::string* error);

// Takes both away again, as pulling the adapter out does.
void PullOutPort(const std::string& name);

}  // namespace tavix::testing
