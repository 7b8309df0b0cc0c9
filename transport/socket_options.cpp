// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/socket_options.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tavix {

bool ApplySocketTimeout(int socket, int option, int ms) {
  timeval tv{};
  if (ms > 0) {
    tv.tv_sec = ms / 1000;
    tv.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
  }
  return setsockopt(socket, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

void CloseWithoutLinger(int* socket) {
  if (*socket == kInvalidSocket) return;
  // No shutdown first: on Linux a FIN already acknowledged turns the close into an
  // orderly one that leaves the port in TIME-WAIT; closing with linger 0 alone resets
  // the connection and frees the port at once.
  linger noLinger{};
  noLinger.l_onoff = 1;
  noLinger.l_linger = 0;
  setsockopt(*socket, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
  close(*socket);
  *socket = kInvalidSocket;
}

Ipv4Address LocalAddressOf(int socket, std::uint16_t* port) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (port) *port = 0;
  if (socket == kInvalidSocket || getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
      local.sin_family != AF_INET) {
    return kAnyAddress;
  }
  if (port) *port = ntohs(local.sin_port);
  return FromInAddr(local.sin_addr);
}

}  // namespace tavix
