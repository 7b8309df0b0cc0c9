// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavix {

// Gives the lower layers what they need of the program: the serial port table and the
// guard for the channels, the message boxes for the network transports' and the USB
// cable's events, and what the tests' reset clears of the session.
void InstallProgramServices();

}  // namespace tavix
