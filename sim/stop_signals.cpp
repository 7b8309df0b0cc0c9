// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/stop_signals.h"

#include <pthread.h>

namespace tavix::sim {

// Turns SIGINT and SIGTERM into something the main thread waits for: block first, then start
// threads, then wait.
sigset_t BlockStopSignals() {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A write to a closed pipe or socket now fails with EPIPE instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  return stopSignals;
}

void WaitForStopSignal(const sigset_t& stopSignals) {
  int received = 0;
  // A signal that arrived since the blocking is still pending and ends this wait at once.
  sigwait(&stopSignals, &received);
}

}  // namespace tavix::sim
