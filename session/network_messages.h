// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages the network transports' events become: "no network", the socket
// error of a socket that could not be made, too many interfaces, the capability a
// privileged port needs.
#include "transport/network_notices.h"

namespace tavix {

class CNetworkMessages : public INetworkNotices {
 public:
  void NoNetwork() override;
  void SocketNotCreated(int socketError) override;
  void TooManyInterfaces() override;
  void PortNeedsPrivilege(std::uint16_t port) override;
};

}  // namespace tavix
