// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/update_signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "session/update_run.h"

namespace tavix::cli {
namespace {

// Made before the handler is installed: a handler may only write what is ready.
char gWaitingLine[512];
std::size_t gWaitingLength = 0;
// The run a signal stops; read in the handler.
std::atomic<CUpdateRun*> gRunToStop{nullptr};
static_assert(std::atomic<CUpdateRun*>::is_always_lock_free, "read in a signal handler");
std::atomic<unsigned> gLinesWritten{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

void SayWaiting(int) {
  const int savedErrno = errno;
  if (CUpdateRun* run = gRunToStop.load()) run->Stop();
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, gWaitingLine, gWaitingLength);
  gLinesWritten.fetch_add(1);
  errno = savedErrno;
}

// Sets the line and the run and hands back the handler, so that both are in place
// before the scope installs it.
void (*WaitingHandler(const std::string& line, CUpdateRun* run))(int) {
  gWaitingLength = std::min(line.size(), sizeof gWaitingLine);
  std::copy_n(line.data(), gWaitingLength, gWaitingLine);
  gRunToStop.store(run);
  return SayWaiting;
}

}  // namespace

unsigned UpdateSignalLinesWritten() { return gLinesWritten.load(); }

CClosedOutputIgnored::CClosedOutputIgnored() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previous_);
}

CClosedOutputIgnored::~CClosedOutputIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }

CUpdateSignalsHeld::CUpdateSignalsHeld(const std::string& line, CUpdateRun* run)
    : outerRun_(gRunToStop.load()), handled_(WaitingHandler(line, run)) {}

CUpdateSignalsHeld::~CUpdateSignalsHeld() { gRunToStop.store(outerRun_); }

}  // namespace tavix::cli
