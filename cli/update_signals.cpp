#include "cli/update_signals.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavix::cli {
namespace {

// Made before the handler is installed: a handler may only write what is ready.
char gWaitingLine[512];
std::size_t gWaitingLength = 0;

void SayWaiting(int) {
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

CUpdateSignalsHeld::CUpdateSignalsHeld(const std::string& line) : handled_(WaitingHandler(line)) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe_);
}

CUpdateSignalsHeld::~CUpdateSignalsHeld() { ::sigaction(SIGPIPE, &previousPipe_, nullptr); }

}  // namespace tavix::cli
