// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/tcp_client.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include "transport/socket_errors.h"

namespace tavix {

CTCPClient::CTCPClient() : CTCPClient(SharedNetInterfaces()) {}

CTCPClient::CTCPClient(CNetInterfaceList& interfaces) : interfaces_(interfaces) {}

CTCPClient::~CTCPClient() { Close(); }

int CTCPClient::Connect(int noBind, int ifIndex, const Ipv4Address& remote, std::uint16_t port,
                        int connectTimeoutMs, int receiveTimeoutMs, int sendTimeoutMs) {
  Close();
  remotePort_ = port;
  remoteAddress_ = remote;
  connectTimeout_ = connectTimeoutMs;
  receiveTimeout_ = receiveTimeoutMs;
  sendTimeout_ = sendTimeoutMs;
  noBind_ = noBind != 0 ? 1 : 0;
  ifIndex_ = ifIndex;
  // The mode is set on the list itself, so others using the same list see it too; it must precede
  // Address below, which answers kNoAddress in no-bind mode.
  interfaces_.SetNoBind(noBind_);

  socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) {
    lastError_ = socket_error::Last();
    socket_ = kInvalidSocket;
    return -1;
  }

  // A loopback peer is only reachable from a loopback address, whatever interface
  // the caller chose.
  Ipv4Address local = interfaces_.Address(ifIndex_);
  if (local == kNoAddress || remote[0] == 127) local = kAnyAddress;
  sockaddr_in localAddress = MakeSocketAddress(local, 0);
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&localAddress), sizeof localAddress) != 0) {
    // Not fatal: connect lets the kernel pick a local address for an unbound socket, and
    // lastError_ keeps this number even if the connection succeeds.
    lastError_ = socket_error::Last();
  }

  int on = 1;
  // 0 leaves the kernel default in place, whereas a negative value such as kTimeoutNotSet is
  // applied and means no limit.
  if ((sendTimeout_ != 0 && !ApplySocketTimeout(socket_, SO_SNDTIMEO, sendTimeout_)) ||
      (receiveTimeout_ != 0 && !ApplySocketTimeout(socket_, SO_RCVTIMEO, receiveTimeout_)) ||
      setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
    lastError_ = socket_error::Last();
    Close();
    return -2;
  }

  // A non-blocking connect and a wait for its end bound the time the caller waits;
  // the socket is blocking again afterwards, as a blocking connect would leave it.
  bool connected = false;
  if (SetBlocking(0)) {
    sockaddr_in to = MakeSocketAddress(remote, port);
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
      connected = true;
    } else if (errno == EINPROGRESS) {
      connected = WaitForConnect(connectTimeoutMs);
    } else {
      lastError_ = socket_error::Last();
    }
  } else {
    lastError_ = socket_error::Last();
  }
  if (connected && !SetBlocking(1)) {
    lastError_ = socket_error::Last();
    connected = false;
  }
  if (!connected) {
    Close();
    return -1;
  }
  return 0;
}

bool CTCPClient::WaitForConnect(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so waits restarted after a signal do not add up beyond the limit; 0 or less still
  // checks the socket once.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    // Rounded up: poll must not come back before the deadline.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) left = 0;
    pollfd wait{socket_, POLLOUT, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      lastError_ = socket_error::Last();
      return false;
    }
    if (ready == 0) {
      if (Clock::now() < deadline) continue;
      lastError_ = socket_error::kHostUnreachable;
      return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Poll also wakes for a refused connection, not just a finished one; SO_ERROR tells them
    // apart, for example ECONNREFUSED becoming 10061.
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
      lastError_ = socket_error::FromErrno(error);
      return false;
    }
    return true;
  }
}

int CTCPClient::Receive(std::uint8_t* buffer, std::size_t n) {
  if (!IsConnected()) return -1;
  if (!buffer) n = 0;
  ssize_t received;
  do {
    received = recv(socket_, buffer, n, 0);
  } while (received < 0 && errno == EINTR);
  if (received >= 0) return static_cast<int>(received);
  lastError_ = socket_error::Last();
  // Linux reports an expired SO_RCVTIMEO as EAGAIN, which maps to 10035, so a silent peer gives -1
  // and not -99.
  if (lastError_ == socket_error::kWouldBlock || lastError_ == socket_error::kTimedOut) return -1;
  return kReceiveFailed;
}

int CTCPClient::Send(const std::uint8_t* buffer, std::size_t n) {
  if (!IsConnected()) return -1;
  if (!buffer) n = 0;
  ssize_t sent;
  do {
    // A peer that has gone must give an error here, not end the program with SIGPIPE.
    sent = send(socket_, buffer, n, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    lastError_ = socket_error::Last();
    return -1;
  }
  // May be less than n, for instance when the send time-out expires midway; the caller has to send
  // the rest.
  return static_cast<int>(sent);
}

int CTCPClient::SetBlocking(int flag) {
  if (!IsConnected()) return 0;
  int flags = fcntl(socket_, F_GETFL, 0);
  if (flags < 0) return 0;
  flags = flag ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(socket_, F_SETFL, flags) == 0 ? 1 : 0;
}

// Here 0 removes the limit on an open socket, unlike in Connect, which skips 0; the next Connect
// replaces the stored value.
int CTCPClient::SetReceiveTimeout(int ms) {
  int previous = receiveTimeout_;
  receiveTimeout_ = ms;
  if (IsConnected()) ApplySocketTimeout(socket_, SO_RCVTIMEO, ms);
  return previous;
}

int CTCPClient::SetSendTimeout(int ms) {
  int previous = sendTimeout_;
  sendTimeout_ = ms;
  if (IsConnected()) ApplySocketTimeout(socket_, SO_SNDTIMEO, ms);
  return previous;
}

int CTCPClient::Close() {
  CloseWithoutLinger(&socket_);
  return 1;
}

}  // namespace tavix
