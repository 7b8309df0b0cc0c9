// SPDX-License-Identifier: GPL-3.0-or-later
// The serial line on a tty: what PPI boot off needs of a port, in termios.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "transport/serial_line.h"
#include "transport/uucp_lock.h"

namespace tavix {
namespace {

// A rate not listed gives no value, and ApplySettings then leaves the speed the port already had.
std::optional<speed_t> SpeedOf(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return std::nullopt;
  }
}

class CTtyLine : public ISerialLine {
 public:
  CTtyLine(std::string path, std::string lockDir) : path_(std::move(path)), lockDir_(std::move(lockDir)) {}
  // The lock file goes with the line: it is kept across the line's reopens, each one
  // at another rate or parity, so that no other program takes the port in between.
  ~CTtyLine() override { Close(); }

  bool Open(int baud, LineParity parity) override {
    Close();
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!::isatty(fd) || (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)) {
      ::close(fd);
      return false;
    }
    if (!lockDir_.empty() && !lock_.Held() && lock_.Acquire(lockDir_, path_) == CUucpLock::Result::kHeld) {
      ::close(fd);
      errno = EBUSY;
      return false;
    }
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    RecordSettingsFound();
    ApplySettings(baud, parity);
    SetControlLines(true, true);
    Pause(serial_line::kSettleMs);
    Purge();
    return true;
  }

  // Every close leaves the port as the first open found it, for whatever uses it
  // next; the bytes still on their way out go first, at the rate they were sent with.
  void Close() override {
    if (fd_ < 0) return;
    ::tcdrain(fd_);
    if (before_) ::tcsetattr(fd_, TCSANOW, &*before_);
    if (linesBefore_) ::ioctl(fd_, TIOCMSET, &*linesBefore_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }

  void Purge() override {
    if (fd_ < 0) return;
    // What this side wrote goes out first; only what came in is thrown away.
    ::tcdrain(fd_);
    ::tcflush(fd_, TCIFLUSH);
  }

  void SetControlLines(bool dtr, bool rts) override {
    if (fd_ < 0) return;
    // Two masks, because one ioctl sets bits and the other clears them. With dtr true and rts
    // false, on holds DTR and off holds RTS, and no other modem line changes.
    int on = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
    int off = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
    // A pseudo-terminal has no modem lines (ENOTTY): the bytes still go.
    if (on) ::ioctl(fd_, TIOCMBIS, &on);
    if (off) ::ioctl(fd_, TIOCMBIC, &off);
  }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(serial_line::kWriteTimeoutMs);
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (WaitFor(POLLOUT, until) != Ready::kReady) return false;
    }
    return true;
  }

  std::vector<std::uint8_t> Read(std::size_t count) override {
    std::vector<std::uint8_t> bytes;
    lastRead_ = ReadStatus::kTimedOut;
    if (fd_ < 0) return bytes;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(serial_line::kReadTimeoutMs);
    while (bytes.size() < count) {
      std::uint8_t buffer[64];
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (n > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        continue;
      }
      // End of file or EIO: the port hung up or went away. Nothing more will come,
      // and polling again would only spin until the time is up.
      if (n == 0 || (n < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV))) {
        lastRead_ = ReadStatus::kGone;
        return bytes;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return bytes;
      const Ready ready = WaitFor(POLLIN, until);
      if (ready == Ready::kGone) {
        lastRead_ = ReadStatus::kGone;
        return bytes;
      }
      if (ready == Ready::kTimedOut) return bytes;
    }
    lastRead_ = ReadStatus::kByte;
    return bytes;
  }

  ReadStatus LastReadStatus() const override { return lastRead_; }

  void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  enum class Ready { kReady, kTimedOut, kGone };

  Ready WaitFor(short events, std::chrono::steady_clock::time_point until) {
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return Ready::kTimedOut;
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, static_cast<int>(left.count()));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Ready::kGone;
      if (r == 0) return Ready::kTimedOut;
      // Bytes left before a hang-up are still taken; the read after them says "gone".
      return (p.revents & events) != 0 ? Ready::kReady : Ready::kGone;
    }
  }

  // Once per line: its reopens at other rates must not take its own settings for the
  // port's.
  void RecordSettingsFound() {
    if (recorded_) return;
    recorded_ = true;
    termios found{};
    if (::tcgetattr(fd_, &found) == 0) before_ = found;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) linesBefore_ = lines;
  }

  void ApplySettings(int baud, LineParity parity) {
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return;
    ::cfmakeraw(&t);
    // Has to follow cfmakeraw, which switches parity off. The result is 8 data bits, a parity bit,
    // one stop bit and no hardware flow control; parity is even unless PARODD is added below.
    // CLOCAL makes the driver ignore the carrier line.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | CRTSCTS | PARODD);
    t.c_cflag |= CS8 | CREAD | CLOCAL | PARENB;
    if (parity == LineParity::kOdd) t.c_cflag |= PARODD;
    t.c_iflag |= INPCK;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (std::optional<speed_t> speed = SpeedOf(baud)) {
      ::cfsetispeed(&t, *speed);
      ::cfsetospeed(&t, *speed);
    }
    // A pseudo-terminal that was opened before refuses the parity: the rest still
    // applies without it.
    if (::tcsetattr(fd_, TCSANOW, &t) == 0) return;
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    ::tcsetattr(fd_, TCSANOW, &t);
  }

  std::string path_;
  std::string lockDir_;
  CUucpLock lock_;
  int fd_ = -1;
  bool recorded_ = false;
  std::optional<termios> before_;
  std::optional<int> linesBefore_;
  ReadStatus lastRead_ = ReadStatus::kByte;
};

}  // namespace

std::unique_ptr<ISerialLine> MakeTtyLine(const std::string& path, const std::string& lockDir) {
  return std::make_unique<CTtyLine>(path, lockDir);
}

}  // namespace tavix
