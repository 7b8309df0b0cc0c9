// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the simulator programs stop: SIGINT and SIGTERM are blocked before any device
// thread starts (so every thread inherits the mask and none is interrupted), and the
// main thread takes them with sigwait.
#include <signal.h>

namespace tavix::sim {

// Blocks SIGINT and SIGTERM for this thread and those it starts, ignores SIGPIPE, and
// returns the set to wait for.
sigset_t BlockStopSignals();

// Returns once SIGINT or SIGTERM arrived.
void WaitForStopSignal(const sigset_t& stopSignals);

}  // namespace tavix::sim
