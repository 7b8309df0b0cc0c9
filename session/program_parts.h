// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavix {

// Installs what the layers below reach only through a slot: the channel classes of the
// serial, USB and LAN ports, the LAN adapters' probe and update preparation, and the
// program's services (the serial port table and the guard for the channels, the
// message boxes for the transports' events). Every program's main calls it first, the
// tests' and benchmarks' too; calling it again installs the same parts again.
void RegisterProgramParts();

}  // namespace tavix
