#pragma once
// The messages the network transports' events become: "no network", the socket
// error of a socket that could not be made, too many interfaces.
#include "transport/network_notices.h"

namespace tavix {

class CNetworkMessages : public INetworkNotices {
 public:
  void NoNetwork() override;
  void SocketNotCreated(int socketError) override;
  void TooManyInterfaces() override;
};

}  // namespace tavix
