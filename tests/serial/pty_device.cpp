// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/serial/pty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "core/serial_port_table.h"
#include "core/tavix_app.h"

namespace tavix::testing {

// Opens the master end of a pseudo-terminal in raw mode and moves bytes through it for the tests.
// The descriptor is non-blocking, so Send and Receive wait in poll and not in write or read.
// ReceiveUntilQuiet is built from one-byte Receive calls. All of them work on the one descriptor
// that Vanish closes and sets to -1; from then on Send throws and Receive times out empty, because
// poll ignores a negative descriptor.
CPtyDevice::CPtyDevice() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  char name[128] = {};
  if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("ptsname failed");
  slavePath_ = name;
  termios t{};
  ::tcgetattr(master_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(master_, TCSANOW, &t);
}

CPtyDevice::~CPtyDevice() { Vanish(); }

void CPtyDevice::Vanish() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void CPtyDevice::Send(const std::vector<std::uint8_t>& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      // A write may take only part of the bytes, so the next one starts at done and nothing is
      // sent twice.
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      throw std::runtime_error("write to pseudo-terminal master failed");
    }
  }
}

std::vector<std::uint8_t> CPtyDevice::Receive(std::size_t count, int timeoutMs) const {
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < count) {
    pollfd p{master_, POLLIN, 0};
    // The timeout starts afresh for each byte: Receive(3, 50) can last about 150 ms. A hang-up
    // with no data left ends the loop early.
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) break;
    std::uint8_t b = 0;
    if (::read(master_, &b, 1) == 1) bytes.push_back(b);
  }
  return bytes;
}

std::vector<std::uint8_t> CPtyDevice::ReceiveUntilQuiet(int timeoutMs) const {
  std::vector<std::uint8_t> bytes;
  for (;;) {
    std::vector<std::uint8_t> one = Receive(1, timeoutMs);
    if (one.empty()) return bytes;
    bytes.push_back(one[0]);
  }
}

void MapComPorts(const std::vector<std::pair<int, std::string>>& entries) {
  // A map keeps one path per index; of two entries with the same index the first stays.
  std::map<int, std::string> configured(entries.begin(), entries.end());
  TheApp().SetSerialPorts(CSerialPortTable(configured, {}));
}

}  // namespace tavix::testing
