// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/net/datagram_probe.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "transport/socket_options.h"

namespace tavix::testing {

// Opens a UDP socket that reports with each datagram both its sender and the address it was sent
// to, and sends single datagrams from a chosen port. The constructor ends either with a fully set
// up socket or with socket_ back at -1, and both Receive and the destructor test for that value.
// Receive learns the destination from the control message that IP_PKTINFO makes the kernel attach.
// SendDatagram opens and closes a socket of its own and shares no state with the probe.
CDatagramProbe::CDatagramProbe(std::uint16_t port, int timeoutMs) {
  socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  int on = 1;
  sockaddr_in any = MakeSocketAddress(kAnyAddress, port);
  if (setsockopt(socket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
      bind(socket_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
      !ApplySocketTimeout(socket_, SO_RCVTIMEO, timeoutMs)) {
    close(socket_);
    socket_ = -1;
  }
}

CDatagramProbe::~CDatagramProbe() {
  if (socket_ >= 0) close(socket_);
}

std::optional<ReceivedDatagram> CDatagramProbe::Receive() {
  if (socket_ < 0) return std::nullopt;
  // Larger than any UDP payload over IPv4 (65507 bytes), so nothing is cut off; the resize below
  // trims it to the received length.
  std::vector<std::uint8_t> data(70000);
  sockaddr_in from{};
  iovec io{data.data(), data.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got = recvmsg(socket_, &message, 0);
  if (got < 0) return std::nullopt;
  ReceivedDatagram out;
  data.resize(static_cast<std::size_t>(got));
  out.data = std::move(data);
  out.source = FromInAddr(from.sin_addr);
  out.sourcePort = ntohs(from.sin_port);
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info{};
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      out.destination = FromInAddr(info.ipi_addr);
    }
  }
  return out;
}

bool SendDatagram(std::uint16_t fromPort, const Ipv4Address& to, std::uint16_t toPort,
                  const std::vector<std::uint8_t>& data) {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  int on = 1;
  // Without this option the kernel refuses a sendto to a broadcast address.
  setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in local = MakeSocketAddress(kAnyAddress, fromPort);
  sockaddr_in remote = MakeSocketAddress(to, toPort);
  bool ok = bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            sendto(s, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) ==
                static_cast<ssize_t>(data.size());
  close(s);
  return ok;
}

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t tag) {
  std::vector<std::uint8_t> out(n);
  // The sum wraps at 256: tag 1 gives 31, 32, 33, while tag 9 starts at 279 - 256 = 23.
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(tag * 31 + i);
  return out;
}

}  // namespace tavix::testing
