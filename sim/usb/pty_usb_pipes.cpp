// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/usb/pty_usb_pipes.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavix::sim {
namespace {

// How long one OUT transfer may wait for room on the terminal (the cable reads it).
constexpr int kOutWaitMs = 1000;

}  // namespace

CPtyUsbPipes::~CPtyUsbPipes() { Close(); }

bool CPtyUsbPipes::Open(const std::string& path, std::string* error) {
  Close();
  // O_NONBLOCK lets TakeInPayload return at once when the cable has sent nothing; O_NOCTTY keeps
  // the terminal from becoming the process's controlling one.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  // Without raw mode the terminal would echo, translate line ends and hold input back until a line
  // is complete, which would spoil binary data.
  termios settings{};
  if (::tcgetattr(fd_, &settings) == 0) {
    ::cfmakeraw(&settings);
    ::tcsetattr(fd_, TCSANOW, &settings);
  }
  return true;
}

void CPtyUsbPipes::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool CPtyUsbPipes::TakeInPayload(std::vector<std::uint8_t>* payload, std::size_t room) {
  if (fd_ < 0 || room == 0) return false;
  const std::size_t start = payload->size();
  // Appends to what the caller already has: grow by the room, read, then shrink to what came. With
  // 3 bytes present, room for 62 and 10 read, 13 remain. No data and a read error both restore the
  // old size and return false.
  payload->resize(start + room);
  const ssize_t got = ::read(fd_, payload->data() + start, room);
  payload->resize(start + (got > 0 ? static_cast<std::size_t>(got) : 0));
  return got > 0;
}

void CPtyUsbPipes::PutOut(const std::uint8_t* data, std::size_t length) {
  std::size_t done = 0;
  while (fd_ >= 0 && done < length) {
    const ssize_t put = ::write(fd_, data + done, length - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return;
    // The terminal is full: wait until the cable has read some of it. The time limit starts anew
    // with each wait, and when it runs out the rest of the transfer is dropped without a report to
    // the caller.
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, kOutWaitMs) <= 0) return;
  }
}

}  // namespace tavix::sim
