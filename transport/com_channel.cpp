// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/com_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/serial_port_table.h"
#include "transport/serial_line_settings.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Bits of one character on the line: start, 8 data, parity, stop.
constexpr int kBitsPerCharacter = 11;
// Extra time a draining line gets beyond its pure transmission time.
constexpr milliseconds kDrainSlack{1000};

// Milliseconds left until deadline, rounded up, never negative.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

enum class Readiness { kReady, kReadyHungUp, kTimedOut, kGone };

// Waits until fd is ready for events or the deadline passes. A hang-up or an error
// without the wanted event means nothing more will come: the port is gone.
Readiness WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    int left = MillisecondsLeft(deadline);
    if (left == 0) return Readiness::kTimedOut;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, left);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Readiness::kGone;
    }
    if (r == 0) return Readiness::kTimedOut;
    const bool hungUp = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    // Bytes left before a hang-up are still taken; the read after them says "gone".
    if ((p.revents & events) != 0) return hungUp ? Readiness::kReadyHungUp : Readiness::kReady;
    return Readiness::kGone;
  }
}

// Errors of a read or write that say the device behind the descriptor went away.
bool MeansGone(int error) { return error == EIO || error == ENXIO || error == ENODEV || error == EBADF; }

}  // namespace

std::uint16_t LoaderBaudSetting(int baudRate) {
  switch (baudRate) {
    case 38400: return 14;
    case 57600: return 9;
    case 115200: return 4;
    default: return 29;
  }
}

CComChannel::CComChannel(PortEnvironment environment) : CChannel(kPortCom), environment_(std::move(environment)) {}

CComChannel::~CComChannel() { Close(); }

std::string CComChannel::DevicePath() const {
  return environment_.DevicePath(portInfo_.comIndex);
}

bool CComChannel::Open() {
  if (IsOpen()) Close();
  // The Portix product's port is never touched, so the product keeps it.
  int guarded = environment_.GuardedComIndex();
  if (guarded >= 0 && portInfo_.comIndex == guarded) return false;

  std::string path = DevicePath();
  if (path.empty()) return false;
  refusal_ = environment_.Survey()->StatusOf(path);
  if (refusal_.state == PortState::kNoDevice) refusal_ = PortStatus();  // the open below says why
  if (refusal_.state != PortState::kFree) {
    errno = EBUSY;
    return false;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A node that is not there (or has no device behind it) is a port that went away.
    SetGone(errno == ENOENT || errno == ENODEV || errno == ENXIO);
    return false;
  }
  // A path that is not a terminal (a mistyped settings entry naming a file) is
  // not a port: writing cable frames into it would only do harm.
  if (!::isatty(fd)) {
    ::close(fd);
    return false;
  }
  // The advisory lock keeps two programs (or two channels of this one) off the
  // same port; TIOCEXCL does so for every other opener without privileges.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return false;
  }
  // Kept from an earlier open of this task, the lock file and the port's first
  // settings are still the ones to go by.
  const bool reopened = holdAcrossReopen_ && heldPath_ == path;
  if (!reopened) ForgetHeldPort();
  if (!(reopened && lock_.Held()) &&
      lock_.Acquire(environment_.places.lockDir, path) == CUucpLock::Result::kHeld) {
    refusal_.state = PortState::kLocked;
    refusal_.pid = lock_.Holder();
    ::close(fd);
    errno = EBUSY;
    return false;
  }
  ::ioctl(fd, TIOCEXCL);
  fd_ = fd;
  wrote_ = false;
  SetGone(false);
  if (!reopened) {
    termios before{};
    before_.reset();
    if (::tcgetattr(fd_, &before) == 0) before_ = before;
    int lines = 0;
    linesBefore_.reset();
    if (::ioctl(fd_, TIOCMGET, &lines) == 0) linesBefore_ = lines;
  }
  heldPath_ = path;

  ApplyLineSettings();
  // DTR and RTS held asserted power some cables. A pseudo-terminal has no modem
  // lines (ENOTTY) and a port that refuses them still carries data.
  int raised = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd_, TIOCMBIS, &raised);
  SetTimeouts(0);
  return IsOpen();
}

void CComChannel::ApplyLineSettings() {
  termios current{};
  if (::tcgetattr(fd_, &current) != 0) return;
  const int baud = loaderMode_ ? com_channel::kLoaderModeBaud : portInfo_.baudRate;

  // Tried in order until the port takes one. A port that refuses the parity
  // (a pseudo-terminal opened before does) still needs raw mode and the speed; a
  // speed the port has no code for leaves the speed it had. None of this makes
  // Open fail: the port is usable whatever it accepted.
  std::vector<termios> candidates;
  if (std::optional<speed_t> speed = TermiosSpeed(baud)) {
    termios full = BuildLineSettings(current, *speed);
    candidates.push_back(full);
    candidates.push_back(WithoutParity(full));
  }
  termios keepSpeed = BuildLineSettings(current, ::cfgetospeed(&current));
  candidates.push_back(keepSpeed);
  candidates.push_back(WithoutParity(keepSpeed));

  requested_ = candidates.front();
  for (const termios& t : candidates) {
    if (::tcsetattr(fd_, TCSANOW, &t) == 0) return;
  }
}

int CComChannel::SetTimeouts(int ms) {
  CChannel::SetTimeouts(ms);
  return 1;
}

bool CComChannel::IsOpen() const { return fd_ >= 0; }

int CComChannel::Close() {
  if (!IsOpen()) return 1;
  // A port that went away takes nothing more: draining would only wait. A port that
  // was only opened (the search's listing of 256 ports) has nothing on its way out.
  if (!IsGone() && wrote_) {
    DrainOutput();
    std::this_thread::sleep_for(milliseconds(com_channel::kCloseSettleMs));
  }
  if (!IsGone()) {
    // The port is left as it was found, for whatever uses it next.
    if (before_) ::tcsetattr(fd_, TCSANOW, &*before_);
    if (linesBefore_) ::ioctl(fd_, TIOCMSET, &*linesBefore_);
  }
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  if (!holdAcrossReopen_) ForgetHeldPort();
  return 1;
}

void CComChannel::HoldAcrossReopen(bool on) {
  holdAcrossReopen_ = on;
  if (!on && !IsOpen()) ForgetHeldPort();
}

void CComChannel::ForgetHeldPort() {
  lock_.Release();
  heldPath_.clear();
}

ReadResult CComChannel::Read(ReadDeadline deadline) {
  if (IsGone()) return {ReadStatus::kGone, 0};
  if (!IsOpen()) return {};
  bool hungUp = false;
  for (;;) {
    std::uint8_t byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return {ReadStatus::kByte, byte};
    // EIO is the far end of a pseudo-terminal closed; nothing to read from a port
    // that reported a hang-up is a USB-serial adapter pulled (a hung-up tty reads as
    // empty for ever). Either way nothing more will come, and asking again would
    // only spin. (Without a hang-up an empty read is just no byte yet: VMIN is 0.)
    if ((n < 0 && MeansGone(errno)) || (hungUp && n <= 0)) {
      SetGone(true);
      return {ReadStatus::kGone, 0};
    }
    switch (WaitFor(fd_, POLLIN, deadline)) {
      case Readiness::kReady: continue;
      case Readiness::kReadyHungUp: hungUp = true; continue;
      case Readiness::kTimedOut: return {};
      case Readiness::kGone:
        SetGone(true);
        return {ReadStatus::kGone, 0};
    }
  }
}

bool CComChannel::Write(const std::uint8_t* buffer, std::size_t length) {
  if (!IsOpen() || IsGone()) return false;
  if (length == 0) return true;
  if (buffer == nullptr) return false;
  const Clock::time_point deadline = Clock::now() + milliseconds(com_channel::kWriteTimeoutMs);
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(fd_, buffer + done, length - done);
    if (n > 0) {
      wrote_ = true;
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && MeansGone(errno)) {
      SetGone(true);
      return false;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const Readiness ready = WaitFor(fd_, POLLOUT, deadline);
    if (ready == Readiness::kGone) SetGone(true);
    if (ready != Readiness::kReady && ready != Readiness::kReadyHungUp) return false;
  }
  return true;
}

void CComChannel::DrainOutput() {
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
    ::tcdrain(fd_);
    return;
  }
  // The queue gets the time its bytes need on the line plus some slack; a line
  // that does not move within that is stuck, and waiting longer would not help.
  const int baud = std::max(300, loaderMode_ ? com_channel::kLoaderModeBaud : portInfo_.baudRate);
  const Clock::time_point deadline =
      Clock::now() + milliseconds(static_cast<long long>(queued) * kBitsPerCharacter * 1000 / baud) + kDrainSlack;
  while (queued > 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(1));
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) break;
  }
  // What is left sits in the UART itself and leaves within a few characters.
  if (queued == 0) ::tcdrain(fd_);
}

int CComChannel::Purge() {
  if (!IsOpen() || IsGone()) return 1;
  // Every exchange starts with a purge, and almost always nothing is waiting: asking
  // costs one call, where draining and flushing cost three, and on a pseudo-terminal
  // a flush also made the next answer arrive about 10 us later. Bytes still on their
  // way into the line discipline count as arriving after the purge, as they would a
  // moment later anyway.
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting == 0) return 1;
  // Only the input is discarded. Discarding the output would throw away bytes the
  // program already wrote (on a pseudo-terminal it empties the peer's unread input,
  // for instance the DLE that just acknowledged a reply); so they go to the line
  // first.
  DrainOutput();
  ::tcflush(fd_, TCIFLUSH);
  return 1;
}

int CComChannel::Enumerate(CChannelList& list) {
  list.RemoveAll();
  // A port plugged in since the last search is a candidate of this one.
  environment_.RefreshSerialPorts();
  PortEnvironment surveyed = environment_;
  surveyed.recentSurvey = std::make_shared<const CPortSurvey>(CPortSurvey::Take(environment_.places));
  surveyed.surveyUntil = Clock::now() + com_channel::kSurveyFreshFor;
  // Two COM numbers that lead to one device node are one port: probed under both at
  // once, the two probes would meet on its line and neither would find the device.
  std::set<std::string> listedNodes;
  for (int i = 0; i < kMaxComPorts; ++i) {
    const std::string path = environment_.DevicePath(i);
    if (path.empty()) continue;
    std::error_code unresolved;
    std::string node = std::filesystem::weakly_canonical(path, unresolved).string();
    if (unresolved) node = path;
    if (listedNodes.count(node) != 0) continue;
    // What the survey says to leave alone is not opened at all.
    const PortState state = surveyed.recentSurvey->StatusOf(path).state;
    if (state != PortState::kFree && state != PortState::kNoDevice) continue;
    CPortInfo info = portInfo_;
    info.portKind = kPortCom;
    info.comIndex = i;
    info.baudRate = com_channel::kEnumerateBaud;
    std::shared_ptr<CChannel> candidate = CreateChannel(info, surveyed);
    if (!candidate) return 1;
    if (candidate->Open()) {
      candidate->Close();
      list.Add(candidate);
      listedNodes.insert(node);
    }
  }
  return 1;
}

int CComChannel::FillLoaderParams(LoaderParams block) {
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  const std::uint16_t setting = LoaderBaudSetting(portInfo_.baudRate);
  block[loader_params::kBaudSetting] = static_cast<std::uint8_t>(setting & 0xFF);
  block[loader_params::kBaudSetting + 1] = static_cast<std::uint8_t>(setting >> 8);
  return 1;
}

}  // namespace tavix
