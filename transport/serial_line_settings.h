// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line format of the serial cables: 8 data bits, odd parity, 1 stop bit, raw
// bytes both ways, no flow control. Built here as plain data so that the settings
// the channel asks for can be checked without a UART: a pseudo-terminal accepts
// parity bits and then drops them.
#include <termios.h>

#include <optional>

namespace tavix {

// The termios speed code of a baud rate; none for a rate the system has no code for.
std::optional<speed_t> TermiosSpeed(int baudRate);

// The port's current settings with the cable line format applied at the given
// speed. Settings the format does not name keep the port's values.
termios BuildLineSettings(const termios& current, speed_t speed);

// The same settings without parity. Some terminals (pseudo-terminals among them)
// refuse a parity change; the rest of the format still has to reach them.
termios WithoutParity(const termios& settings);

}  // namespace tavix
