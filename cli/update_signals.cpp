#include "cli/update_signals.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace tavix::cli {
namespace {

// Made before the handler is installed: a handler may only write what is ready.
char gWaitingLine[512];
std::size_t gWaitingLength = 0;
volatile std::sig_atomic_t gSignalSeen = 0;

void SayWaiting(int) {
  gSignalSeen = 1;
  const int savedErrno = errno;
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, gWaitingLine, gWaitingLength);
  errno = savedErrno;
}

// Sets the line and hands back the handler, so that the line is in place before the
// scope installs it.
void (*WaitingHandler(const std::string& line))(int) {
  gWaitingLength = std::min(line.size(), sizeof gWaitingLine);
  std::copy_n(line.data(), gWaitingLength, gWaitingLine);
  return SayWaiting;
}

}  // namespace

CUpdateSignalsHeld::CUpdateSignalsHeld(const std::string& line) : handled_((gSignalSeen = 0, WaitingHandler(line))) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe_);
}

CUpdateSignalsHeld::~CUpdateSignalsHeld() { ::sigaction(SIGPIPE, &previousPipe_, nullptr); }

bool CUpdateSignalsHeld::SignalSeen() { return gSignalSeen != 0; }

}  // namespace tavix::cli
