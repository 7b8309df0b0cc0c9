// SPDX-License-Identifier: GPL-3.0-or-later
#include "device_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace tavix::simtest {

// A failed open leaves fd_ negative, which IsOpen reports. O_NOCTTY keeps the device from becoming
// the test's controlling terminal.
CTestPort::CTestPort(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return;
  termios settings{};
  if (tcgetattr(fd_, &settings) == 0) {
    // Without raw mode the terminal layer could echo bytes, translate them, act on control values
    // such as 0x03 and hold input back until a line ends.
    cfmakeraw(&settings);
    tcsetattr(fd_, TCSANOW, &settings);
  }
  // Input that arrived before this open is thrown away, so it cannot pass for an answer.
  tcflush(fd_, TCIFLUSH);
}

CTestPort::~CTestPort() {
  if (fd_ >= 0) ::close(fd_);
}

bool CTestPort::Write(const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from where the last one
    // stopped.
    ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::optional<std::uint8_t> CTestPort::ReadByte(milliseconds timeout) {
  pollfd wait{fd_, POLLIN, 0};
  int ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
  // A timeout, a failed poll and a failed read all give the same empty result.
  if (ready <= 0) return std::nullopt;
  std::uint8_t byte = 0;
  if (::read(fd_, &byte, 1) != 1) return std::nullopt;
  return byte;
}

Bytes CTestPort::ReadBytes(std::size_t count, milliseconds timeout) {
  Bytes bytes;
  while (bytes.size() < count) {
    auto byte = ReadByte(timeout);
    if (!byte) break;
    bytes.push_back(*byte);
  }
  return bytes;
}

std::uint8_t Xor(const Bytes& bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes) x = static_cast<std::uint8_t>(x ^ b);
  return x;
}

bool Offer(CTestPort& port, const Bytes& frameLine) {
  port.WriteByte(STX);
  // An empty result also differs from DLE, so a timeout counts as a refusal.
  if (port.ReadByte(kAnswerDue) != DLE) return false;
  Bytes withCheck = frameLine;
  withCheck.push_back(Xor(frameLine));
  port.Write(withCheck);
  return port.ReadByte(kAnswerDue) == DLE;
}

Reply Receive(CTestPort& port, milliseconds stxTimeout) {
  Reply reply;
  if (port.ReadByte(stxTimeout) != STX) return reply;
  port.WriteByte(DLE);
  for (;;) {
    auto byte = port.ReadByte(kAnswerDue);
    if (!byte) return reply;
    reply.line.push_back(*byte);
    if (*byte != DLE) {
      reply.content.push_back(*byte);
      continue;
    }
    // The byte after a DLE is taken together with it, so 10 10 03 is read as data 10 03 and not as
    // the end of the frame.
    auto next = port.ReadByte(kAnswerDue);
    if (!next) return reply;
    reply.line.push_back(*next);
    if (*next == ETX) break;
    reply.content.push_back(DLE);  // a doubled DLE stands for one
  }
  auto check = port.ReadByte(kAnswerDue);
  if (!check) return reply;
  // The copy is made before the check is appended, because the check covers all the line before
  // it, DLE ETX included.
  Bytes covered = reply.line;
  reply.line.push_back(*check);
  reply.received = true;
  reply.checkOk = Xor(covered) == *check;
  port.WriteByte(reply.checkOk ? DLE : NAK);
  return reply;
}

Reply Exchange(CTestPort& port, const Bytes& frameLine) {
  if (!Offer(port, frameLine)) return Reply{};
  return Receive(port);
}

std::string Text(const Bytes& bytes, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < bytes.size(); ++i) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

}  // namespace tavix::simtest
