// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An IPv4 datagram socket with broadcast enabled, bound to one of the PC's
// interfaces (or to any address) and a local port, 292 unless told otherwise.
// It sends to an address, to the limited broadcast or to the broadcast address of
// its interface's subnet, and reads datagrams whole or piece by piece through an
// internal buffer. One thread at a time uses an object.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "transport/ipv4.h"
#include "transport/net_interfaces.h"
#include "transport/socket_options.h"

namespace tavix {

class CExchangeTrace;

inline constexpr std::uint16_t kDefaultUdpPort = 292;

class CUDPSocket {
 public:
  // A datagram longer than this is not delivered.
  static constexpr std::size_t kBufferSize = 1536;
  static constexpr int kTimeoutNotSet = -1;

  // The sockets consult the program's shared interface list unless given another.
  CUDPSocket();
  explicit CUDPSocket(CNetInterfaceList& interfaces);
  virtual ~CUDPSocket();
  CUDPSocket(const CUDPSocket&) = delete;
  CUDPSocket& operator=(const CUDPSocket&) = delete;

  // Binds to the address of interface ifIndex (any address in no-bind mode or
  // when the list knows none) and the port. Failures go to the installed network
  // notices: "no network" at most once per object. False when not bound.
  bool Open(int noBind, int ifIndex, std::uint16_t port = kDefaultUdpPort);
  // Aborts at once: unsent data is discarded. Returns 1.
  int Close();
  bool IsOpen() const { return socket_ != kInvalidSocket; }

  // One datagram to address:port (255.255.255.255 when address is null); true when
  // the whole datagram was accepted.
  bool SendTo(const Ipv4Address* address, std::uint16_t port, const std::uint8_t* data, std::size_t length);
  bool SendBroadcast(std::uint16_t port, const std::uint8_t* data, std::size_t length);
  // To address OR (NOT mask) of this socket's interface; the mask counts as 0 when
  // the list holds exactly one interface.
  bool SendSubnetBroadcast(std::uint16_t port, const std::uint8_t* data, std::size_t length);

  // Up to n received bytes: first what is left of the last datagram, otherwise
  // the start of the next datagram (waiting up to the receive time-out). Bytes of
  // two datagrams never come in one call. 0 when nothing came, on an error, for a
  // datagram too long for the buffer and when the socket is closed.
  int Read(std::uint8_t* buffer, std::size_t n);
  // One datagram straight into buffer, bypassing the internal buffer and without
  // recording the sender. Its length, or -1 on time-out, error, a datagram longer
  // than size, or a closed socket.
  int ReceiveDatagram(std::uint8_t* buffer, std::size_t size);
  // Forgets the buffered bytes. Returns 1.
  int Purge();

  // Store the value and apply it at once if the socket is open (0 or less: no
  // limit); return the previous value. A value stored while closed is not applied
  // by the next Open.
  int SetReceiveTimeout(int ms);
  int SetSendTimeout(int ms);

  // Sender of the datagram last received by Read.
  Ipv4Address SenderAddress() const { return senderAddress_; }
  std::uint16_t SenderPort() const { return senderPort_; }
  // As bound, read back after binding.
  Ipv4Address LocalAddress() const { return localAddress_; }
  std::uint16_t LocalPort() const { return localPort_; }
  // A socket opened while an exchange trace is installed records its datagrams in it,
  // unless told otherwise before Open: a channel that records the same bytes itself.
  void SetTraced(bool traced) { traced_ = traced; }

  // Moves the open socket of from (its binding, interface, time-outs and trace) into this
  // object, which is closed first; from is left closed. What each object has reported
  // stays with it.
  void TakeOver(CUDPSocket& from);

  // For an open socket whose datagrams another object receives (a shared port): records
  // a received datagram, or a read that timed out, as Read does. Safe beside sends.
  void TraceReceived(const Ipv4Address& peer, std::uint16_t peerPort, const std::uint8_t* data,
                     std::size_t length) const {
    TraceDatagram("rx", peer, peerPort, data, length);
  }
  void TraceReceiveTimeout(int ms) const { TraceTimeout(ms); }

  int NoBind() const { return noBind_; }
  int InterfaceIndex() const { return ifIndex_; }
  std::size_t Buffered() const { return buffered_; }
  int Handle() const { return socket_; }

 private:
  void ReportOpenFailure(int socketError, bool creating, std::uint16_t port);
  bool SendToAddress(const Ipv4Address& address, std::uint16_t port, const std::uint8_t* data,
                     std::size_t length);
  void TraceDatagram(const char* event, const Ipv4Address& peer, std::uint16_t peerPort, const std::uint8_t* data,
                     std::size_t length) const;
  void TraceTimeout(int ms) const;

  CNetInterfaceList& interfaces_;
  std::size_t buffered_ = 0;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  int receiveTimeout_ = kTimeoutNotSet;
  int sendTimeout_ = kTimeoutNotSet;
  Ipv4Address senderAddress_{};
  std::uint16_t senderPort_ = 0;
  int noBind_ = 0;
  int ifIndex_ = -1;
  int socket_ = kInvalidSocket;
  Ipv4Address localAddress_{};
  std::uint16_t localPort_ = 0;
  bool noNetworkReported_ = false;
  bool traced_ = true;
  std::shared_ptr<CExchangeTrace> trace_;  // while open
  std::string traceName_;
};

}  // namespace tavix
