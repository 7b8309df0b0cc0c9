// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP client whose connect waits at most a given time: the LAN channel's stream
// to an adapter. One thread at a time uses an object.
#include <cstddef>
#include <cstdint>

#include "transport/ipv4.h"
#include "transport/net_interfaces.h"
#include "transport/socket_options.h"

namespace tavix {

class CTCPClient {
 public:
  static constexpr int kTimeoutNotSet = -1;
  // Receive: a failure other than a time-out.
  static constexpr int kReceiveFailed = -99;

  CTCPClient();
  explicit CTCPClient(CNetInterfaceList& interfaces);
  virtual ~CTCPClient();
  CTCPClient(const CTCPClient&) = delete;
  CTCPClient& operator=(const CTCPClient&) = delete;

  // Binds to port 0 on the address of interface ifIndex (any address when the list
  // knows none, and always for a 127.x.x.x remote; a failing bind is only recorded)
  // and connects, waiting at most connectTimeoutMs. Send and receive time-outs other
  // than 0 are set on the socket first. 0 when connected; -1 when the socket cannot
  // be made or the connection failed or timed out (last error 10065 for the
  // time-out; the socket is closed); -2 when a socket option cannot be set.
  int Connect(int noBind, int ifIndex, const Ipv4Address& remote, std::uint16_t port, int connectTimeoutMs,
              int receiveTimeoutMs, int sendTimeoutMs);

  // One receive of at most n bytes: the count (0 when the peer closed); -1 without a
  // socket or on a time-out (errors 10035, 10060); -99 on another failure.
  int Receive(std::uint8_t* buffer, std::size_t n);
  // One send: the count, or -1 without a socket or on failure.
  int Send(const std::uint8_t* buffer, std::size_t n);
  // 1 blocking, 0 non-blocking. Returns 1 on success, 0 otherwise.
  int SetBlocking(int flag);
  // Store, apply at once if connected, return the previous value.
  int SetReceiveTimeout(int ms);
  int SetSendTimeout(int ms);
  // Aborts the connection at once (reset, nothing left lingering). Returns 1.
  int Close();

  bool IsConnected() const { return socket_ != kInvalidSocket; }
  int LastError() const { return lastError_; }
  int Handle() const { return socket_; }
  Ipv4Address RemoteAddress() const { return remoteAddress_; }
  std::uint16_t RemotePort() const { return remotePort_; }
  int NoBind() const { return noBind_; }
  int InterfaceIndex() const { return ifIndex_; }

 private:
  // Waits for the non-blocking connect to finish; true when connected.
  bool WaitForConnect(int timeoutMs);

  CNetInterfaceList& interfaces_;
  int socket_ = kInvalidSocket;
  int receiveTimeout_ = kTimeoutNotSet;
  int sendTimeout_ = kTimeoutNotSet;
  int connectTimeout_ = 0;
  std::uint16_t remotePort_ = 0;
  int lastError_ = 0;
  Ipv4Address remoteAddress_{};
  int noBind_ = 0;
  int ifIndex_ = -1;
};

}  // namespace tavix
