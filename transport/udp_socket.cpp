// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/udp_socket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>

#include "transport/exchange_trace.h"
#include "transport/network_notices.h"
#include "transport/socket_errors.h"

namespace tavix {
namespace {

// Below this port the system lets only a privileged program bind (the kernel's
// ip_unprivileged_port_start; it can be changed per network namespace).
std::uint16_t FirstUnprivilegedPort() {
  FILE* file = std::fopen("/proc/sys/net/ipv4/ip_unprivileged_port_start", "re");
  // Stands when the file cannot be opened, and is put back when it holds no number.
  unsigned first = 1024;
  if (file) {
    if (std::fscanf(file, "%u", &first) != 1) first = 1024;
    std::fclose(file);
  }
  // Clamped before narrowing, because a larger value would wrap: 70000 would turn into 4464.
  return static_cast<std::uint16_t>(std::min(first, 65535u));
}

// Shared by all sockets of the program. The atomic exchange lets just one caller see false, even
// when two threads fail together.
std::atomic<bool> g_privilegeToldOnce{false};

std::string EndpointText(const Ipv4Address& address, std::uint16_t port) {
  return ToText(address) + ":" + std::to_string(port);
}

}  // namespace

void CUDPSocket::TraceDatagram(const char* event, const Ipv4Address& peer, std::uint16_t peerPort,
                               const std::uint8_t* data, std::size_t length) const {
  if (!trace_) return;
  const std::string from = EndpointText(peer, peerPort);
  if (CWithheldBytesScope::Active()) {
    const std::string withheld = std::string(event) + "-withheld";
    trace_->Record(trace_->Now(), withheld.c_str(), traceName_, from + " " + std::to_string(length));
  } else {
    trace_->Record(trace_->Now(), event, traceName_, from, {data, length});
  }
}

void CUDPSocket::TraceTimeout(int ms) const {
  if (trace_) trace_->Record(trace_->Now(), "timeout", traceName_, std::to_string(ms));
}

CUDPSocket::CUDPSocket() : CUDPSocket(SharedNetInterfaces()) {}

CUDPSocket::CUDPSocket(CNetInterfaceList& interfaces) : interfaces_(interfaces) {}

CUDPSocket::~CUDPSocket() { Close(); }

// Port 0 is left out of the privilege case because it lets the system choose a port. A bind error
// that fits neither the privilege nor the no-network case raises no notice; the caller learns of
// it only from Open returning false.
void CUDPSocket::ReportOpenFailure(int socketError, bool creating, std::uint16_t port) {
  INetworkNotices* notices = NetworkNotices();
  if (!creating && socketError == socket_error::kAccessDenied && port != 0 && port < FirstUnprivilegedPort()) {
    if (!g_privilegeToldOnce.exchange(true) && notices) notices->PortNeedsPrivilege(port);
  } else if (socket_error::MeansNoNetwork(socketError)) {
    // A probe opens the same object again and again; one report is enough.
    if (noNetworkReported_) return;
    noNetworkReported_ = true;
    if (notices) notices->NoNetwork();
  } else if (creating) {
    if (notices) notices->SocketNotCreated(socketError);
  }
}

bool CUDPSocket::Open(int noBind, int ifIndex, std::uint16_t port) {
  Close();
  noBind_ = noBind != 0 ? 1 : 0;
  ifIndex_ = ifIndex;
  interfaces_.SetNoBind(noBind_);

  int created = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (created < 0) {
    ReportOpenFailure(socket_error::Last(), true, port);
    return false;
  }
  socket_ = created;

  int on = 1;
  setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);

  Ipv4Address local = interfaces_.Address(ifIndex_);
  if (local == kNoAddress) local = kAnyAddress;
  sockaddr_in address = MakeSocketAddress(local, port);
  std::shared_ptr<CExchangeTrace> trace = traced_ ? InstalledExchangeTrace() : nullptr;
  if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    int error = socket_error::Last();
    if (trace) trace->Record(trace->Now(), "open-failed", "UDP:" + std::to_string(port), EndpointText(local, port));
    ReportOpenFailure(error, false, port);
    Close();
    return false;
  }
  localAddress_ = LocalAddressOf(socket_, &localPort_);
  trace_ = std::move(trace);
  if (trace_) {
    traceName_ = "UDP:" + std::to_string(localPort_);
    trace_->Record(trace_->Now(), "open", traceName_, EndpointText(localAddress_, localPort_));
  }
  return true;
}

int CUDPSocket::Close() {
  if (trace_ && IsOpen()) {
    trace_->Record(trace_->Now(), "close", traceName_, {});
    trace_->Flush();
  }
  trace_.reset();
  CloseWithoutLinger(&socket_);
  return 1;
}

void CUDPSocket::TakeOver(CUDPSocket& from) {
  if (&from == this) return;
  Close();
  socket_ = from.socket_;
  from.socket_ = kInvalidSocket;
  noBind_ = from.noBind_;
  ifIndex_ = from.ifIndex_;
  localAddress_ = from.localAddress_;
  localPort_ = from.localPort_;
  receiveTimeout_ = from.receiveTimeout_;
  sendTimeout_ = from.sendTimeout_;
  trace_ = std::move(from.trace_);
  traceName_ = std::move(from.traceName_);
  from.buffered_ = 0;
}

bool CUDPSocket::SendToAddress(const Ipv4Address& address, std::uint16_t port, const std::uint8_t* data,
                               std::size_t length) {
  if (!IsOpen() || (!data && length > 0)) return false;
  sockaddr_in to = MakeSocketAddress(address, port);
  ssize_t sent;
  do {
    sent = sendto(socket_, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  const bool ok = sent >= 0 && static_cast<std::size_t>(sent) == length;
  if (trace_) {
    const int error = errno;
    TraceDatagram(ok ? "tx" : "tx-failed", address, port, data, length);
    errno = error;  // a caller reports the send's error
  }
  return ok;
}

bool CUDPSocket::SendTo(const Ipv4Address* address, std::uint16_t port, const std::uint8_t* data,
                        std::size_t length) {
  return SendToAddress(address ? *address : kLimitedBroadcast, port, data, length);
}

bool CUDPSocket::SendBroadcast(std::uint16_t port, const std::uint8_t* data, std::size_t length) {
  interfaces_.SetNoBind(noBind_);
  return SendToAddress(kLimitedBroadcast, port, data, length);
}

bool CUDPSocket::SendSubnetBroadcast(std::uint16_t port, const std::uint8_t* data, std::size_t length) {
  interfaces_.SetNoBind(noBind_);
  // In no-bind mode, or for an interface the list does not know, the address is
  // 255.255.255.255 and so is the result.
  Ipv4Address address = interfaces_.Address(ifIndex_);
  Ipv4Address mask = interfaces_.Mask(ifIndex_);
  if (interfaces_.Count() == 1) mask = kAnyAddress;
  return SendToAddress(SubnetBroadcast(address, mask), port, data, length);
}

int CUDPSocket::Read(std::uint8_t* buffer, std::size_t n) {
  if (!IsOpen()) return 0;
  if (!buffer) n = 0;
  if (buffered_ == 0) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t received;
    do {
      // MSG_TRUNC gives the datagram's real length, so one that did not fit is known.
      received = recvfrom(socket_, buffer_.data(), buffer_.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                          &fromLength);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) TraceTimeout(receiveTimeout_);
      return 0;
    }
    senderAddress_ = FromInAddr(from.sin_addr);
    senderPort_ = ntohs(from.sin_port);
    TraceDatagram("rx", senderAddress_, senderPort_, buffer_.data(),
                  std::min(static_cast<std::size_t>(received), buffer_.size()));
    if (static_cast<std::size_t>(received) > buffer_.size()) return 0;
    buffered_ = static_cast<std::size_t>(received);
  }
  std::size_t delivered = std::min(n, buffered_);
  if (delivered > 0) {
    std::memcpy(buffer, buffer_.data(), delivered);
    std::memmove(buffer_.data(), buffer_.data() + delivered, buffered_ - delivered);
    buffered_ -= delivered;
  }
  return static_cast<int>(delivered);
}

int CUDPSocket::ReceiveDatagram(std::uint8_t* buffer, std::size_t size) {
  if (!IsOpen() || (!buffer && size > 0)) return -1;
  ssize_t received;
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  do {
    received = recvfrom(socket_, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLength);
  } while (received < 0 && errno == EINTR);
  if (received < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) TraceTimeout(receiveTimeout_);
    return -1;
  }
  TraceDatagram("rx", FromInAddr(from.sin_addr), ntohs(from.sin_port), buffer,
                std::min(static_cast<std::size_t>(received), size));
  if (static_cast<std::size_t>(received) > size) return -1;
  return static_cast<int>(received);
}

// Datagrams still queued in the system are not touched, so the next Read can return one that
// arrived before this call.
int CUDPSocket::Purge() {
  buffered_ = 0;
  return 1;
}

int CUDPSocket::SetReceiveTimeout(int ms) {
  int previous = receiveTimeout_;
  receiveTimeout_ = ms;
  if (IsOpen()) ApplySocketTimeout(socket_, SO_RCVTIMEO, ms);
  return previous;
}

int CUDPSocket::SetSendTimeout(int ms) {
  int previous = sendTimeout_;
  sendTimeout_ = ms;
  if (IsOpen()) ApplySocketTimeout(socket_, SO_SNDTIMEO, ms);
  return previous;
}

}  // namespace tavix
