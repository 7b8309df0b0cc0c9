// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain sockets on the far side of a test: a receiver that also reports the
// address each datagram was sent to, and a sender with a chosen source port.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transport/ipv4.h"

namespace tavix::testing {

struct ReceivedDatagram {
  std::vector<std::uint8_t> data;
  Ipv4Address source{};
  std::uint16_t sourcePort = 0;
  Ipv4Address destination{};  // as the datagram was addressed (a broadcast address stays one)
};

class CDatagramProbe {
 public:
  // Bound to any address and the port.
  explicit CDatagramProbe(std::uint16_t port, int timeoutMs = 2000);
  ~CDatagramProbe();
  CDatagramProbe(const CDatagramProbe&) = delete;
  CDatagramProbe& operator=(const CDatagramProbe&) = delete;
  bool Ok() const { return socket_ >= 0; }
  // The next datagram, or nothing within the time-out.
  std::optional<ReceivedDatagram> Receive();

 private:
  int socket_ = -1;
};

// Sends one datagram from the given local port (0: any) with a plain socket.
bool SendDatagram(std::uint16_t fromPort, const Ipv4Address& to, std::uint16_t toPort,
                  const std::vector<std::uint8_t>& data);

// n bytes whose values tell the datagram (tag) and the position apart.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t tag);

}  // namespace tavix::testing
