// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// What the network transports have to tell a user, as events with their error codes.
// The transports decide when something is worth telling; the program decides how it
// is told (which text, which window) by installing its receiver at start-up.
namespace tavix {

class INetworkNotices {
 public:
  virtual ~INetworkNotices() = default;
  // A socket could not be bound because the machine has no usable network.
  virtual void NoNetwork() = 0;
  // A socket could not be made; socketError in the program's socket error numbering.
  virtual void SocketNotCreated(int socketError) = 0;
  // The machine has more interfaces than the list numbers.
  virtual void TooManyInterfaces() = 0;
  // A datagram socket could not be bound to a port that only a program with the
  // capability to bind privileged ports may take (the LAN loaders' ports 291 to 295).
  // Told once per run: every later refusal has the same cause and the same cure.
  virtual void PortNeedsPrivilege(std::uint16_t port) = 0;
};

// Null: the events go unreported.
void SetNetworkNotices(INetworkNotices* notices);
INetworkNotices* NetworkNotices();

}  // namespace tavix
