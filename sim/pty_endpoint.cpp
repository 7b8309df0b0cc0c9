// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tavix::sim {
namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// poll takes a negative timeout as "wait without end", so a deadline already passed becomes 0, a
// look without waiting. The cap of one hour keeps the cast within an int.
int PollTimeout(std::chrono::milliseconds timeout) {
  if (timeout.count() < 0) return 0;
  if (timeout.count() > 3600000) return 3600000;
  return static_cast<int>(timeout.count());
}

}  // namespace

CPtyEndpoint::~CPtyEndpoint() { Close(); }

bool CPtyEndpoint::Open(std::string* error) {
  // Opening again starts from nothing: the old descriptors are released before new ones take their
  // place.
  Close();
  auto fail = [&](const char* what) {
    // The text is made before Close, whose system calls may change errno.
    if (error) *error = SystemError(what);
    Close();
    return false;
  };
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (grantpt(master_) != 0) return fail("grantpt");
  if (unlockpt(master_) != 0) return fail("unlockpt");
  char name[128] = {};
  // The reentrant form fills our own buffer; ptsname would share a static one between cables
  // opened on different threads.
  if (ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname_r");
  slavePath_ = name;

  heldSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (heldSlave_ < 0) return fail("open slave");
  // Raw from the start: a fresh pseudo-terminal echoes and edits lines, which would
  // send the device's own bytes back to it before a program has set up the port.
  termios settings{};
  if (tcgetattr(heldSlave_, &settings) != 0) return fail("tcgetattr");
  cfmakeraw(&settings);
  cfsetispeed(&settings, B19200);
  cfsetospeed(&settings, B19200);
  if (tcsetattr(heldSlave_, TCSANOW, &settings) != 0) return fail("tcsetattr");

  // ReadSome and WriteAll do their waiting in poll, where the eventfd can wake them. On a blocking
  // master a read or write could hang where RequestStop does not reach it.
  int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) return fail("eventfd");
  // Clears the stop of an earlier run, so an endpoint can be opened again after Close.
  stopRequested_.store(false);
  return true;
}

// Every descriptor goes back to -1, so a second call does nothing and a half-finished Open can be
// cleaned up here too.
void CPtyEndpoint::Close() {
  for (int* fd : {&master_, &heldSlave_, &wakeFd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  slavePath_.clear();
}

void CPtyEndpoint::RequestStop() {
  if (wakeFd_ < 0) return;
  // The flag is set before the eventfd is signalled, so a thread woken by the signal already finds
  // StopRequested true.
  stopRequested_.store(true);
  std::uint64_t one = 1;
  ssize_t written = ::write(wakeFd_, &one, sizeof one);
  (void)written;  // an eventfd at its limit is still readable, so the wake is not lost
}

bool CPtyEndpoint::StopRequested() const {
  // A closed endpoint counts as stopped, so a loop that asks here ends.
  if (wakeFd_ < 0) return true;
  return stopRequested_.load();
}

CPtyEndpoint::ReadResult CPtyEndpoint::ReadSome(std::uint8_t* buffer, std::size_t room, std::size_t* count,
                                                std::chrono::milliseconds timeout) {
  *count = 0;
  if (master_ < 0) return ReadResult::Failed;
  // Fixed once, so that interrupted polls and empty reads use up the same time instead of starting
  // the wait anew.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Nothing reads the eventfd, so once signalled it stays readable and each later call returns
    // Stopped until the endpoint is opened again.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {master_, POLLIN, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int ready = ::poll(fds, 2, PollTimeout(left));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return ReadResult::Failed;
    }
    // Looked at before the data: a stop wins even when bytes are waiting.
    if (fds[0].revents & POLLIN) return ReadResult::Stopped;
    if (ready == 0) return ReadResult::Timeout;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = ::read(master_, buffer, room);
      if (got > 0) {
        *count = static_cast<std::size_t>(got);
        if (tap_) tap_(true, buffer, *count);
        return ReadResult::Byte;
      }
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // EIO only comes when no slave descriptor is open, which the held one prevents;
      // anything else here means the endpoint is broken.
      return ReadResult::Failed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return ReadResult::Timeout;
  }
}

// Writes first and polls only when the master takes nothing, so a stop is noticed only while
// waiting. After a false, part of the data may already have gone out.
bool CPtyEndpoint::WriteAll(const std::uint8_t* data, std::size_t length, std::chrono::milliseconds timeout) {
  if (master_ < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t done = 0;
  while (done < length) {
    ssize_t put = ::write(master_, data + done, length - done);
    if (put > 0) {
      if (tap_) tap_(false, data + done, static_cast<std::size_t>(put));
      // A short write is normal on a non-blocking descriptor; the next round goes on with the
      // rest.
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    // The program's input queue is full (nobody reads): wait until it takes bytes.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {master_, POLLOUT, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    int ready = ::poll(fds, 2, PollTimeout(left));
    if (ready < 0 && errno != EINTR) return false;
    if (fds[0].revents & POLLIN) return false;
  }
  return true;
}

}  // namespace tavix::sim
