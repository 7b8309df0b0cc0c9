#pragma once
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
};

// Null: the events go unreported.
void SetNetworkNotices(INetworkNotices* notices);
INetworkNotices* NetworkNotices();

}  // namespace tavix
