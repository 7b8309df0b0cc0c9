// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collects the datagrams that answer a broadcast question: one after the other, until
// none has come for the wait. Used by the discovery and by the settings exchange.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "transport/shared_datagram_port.h"
#include "transport/udp_socket.h"

namespace tavix {

struct ReceivedAnswer {
  std::vector<std::uint8_t> data;  // at most the reader's largest size; empty when unreadable
  std::uint16_t sourcePort = 0;
};

class CAnswerReader {
 public:
  // socket must be open; the reader takes its datagrams whole.
  CAnswerReader(CUDPSocket& socket, std::size_t largest, int waitMs);
  // The same over a share of a port (transport/shared_datagram_port.h).
  CAnswerReader(CDatagramPortMember& member, std::size_t largest, int waitMs);

  // The next datagram, false after waitMs without one. Every datagram counts, also one
  // that cannot be read (longer than the socket's buffer: it comes back empty); a
  // datagram longer than `largest` is cut there and its rest is dropped, so the rest
  // is never taken for an answer of its own.
  bool Next(ReceivedAnswer* answer);

 private:
  bool WaitForDatagram();

  CUDPSocket* socket_ = nullptr;
  CDatagramPortMember* member_ = nullptr;
  std::size_t largest_;
  int waitMs_;
};

}  // namespace tavix
