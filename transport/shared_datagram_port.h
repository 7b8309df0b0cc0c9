// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One local UDP port held by several users at once, each hearing only the datagrams
// meant for it.
//
// The LAN adapters' loader speaks datagrams with the PC's port 292, and the PC reads
// whatever arrives there. With a socket per adapter only one adapter at a time could
// be in that mode; here the port is bound once, whichever member waits receives for
// all of them, and each datagram goes to the member that claims its sender:
//
// - a member for a source port hears what comes from that port, from any address (the
//   discovery: the adapters answer from their service port);
// - a member for a peer address hears what comes from that address, from any other port;
// - the open member hears what no other member claims: a peer that answers from an
//   address nobody knows yet (an adapter given a new address), the PC's own
//   broadcasts. There is at most one open member, so whatever needs it runs one peer
//   at a time.
//
// What no member claims goes to the open member, else to a member for a source port
// (the discovery hears everything a socket of its own would, but the datagrams of the
// peers with members), else it is dropped, as on a port nobody holds. A datagram goes out
// from the shared socket exactly as from a socket of the member's own: same local
// port, same bytes. The socket is closed when the last member leaves, so the port is
// free again for a plain CUDPSocket (which cannot bind it while any member holds it).
//
//   CUDPSocket opener;  // binds the port when nobody holds it; its notices apply
//   auto member = JoinDatagramPort(opener, noBind, ifIndex, 292, adapterAddress);
//   if (!member) ...;   // the port is taken by another socket, or the peer by a member
//   member->SetReceiveTimeout(2000);
//   member->SendTo(adapterAddress, 292, data, length);
//   member->Read(buffer, sizeof buffer);
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "transport/ipv4.h"
#include "transport/udp_socket.h"

namespace tavix {

class CSharedDatagramPort;

class CDatagramPortMember {
 public:
  ~CDatagramPortMember();  // leaves the port
  CDatagramPortMember(const CDatagramPortMember&) = delete;
  CDatagramPortMember& operator=(const CDatagramPortMember&) = delete;

  // As CUDPSocket's: one datagram from the shared socket.
  bool SendTo(const Ipv4Address& address, std::uint16_t port, const std::uint8_t* data, std::size_t length);
  bool SendSubnetBroadcast(std::uint16_t port, const std::uint8_t* data, std::size_t length);
  // As CUDPSocket::Read, over the datagrams this member hears: up to n bytes of the
  // last datagram's rest, or of the next one (waiting up to the receive time-out).
  int Read(std::uint8_t* buffer, std::size_t n);
  // True as soon as a datagram waits for this member (or bytes of one are buffered);
  // false after waitMs without one.
  bool WaitForDatagram(int waitMs);
  // Forgets the buffered bytes of the datagram begun; queued datagrams stay. Returns 1.
  int Purge();
  // 0 or less: no limit. Returns the previous value.
  int SetReceiveTimeout(int ms);

  // Makes this member the open one, waiting at most waitMs while another is. False
  // when the other did not leave in time. An open member stays open until it leaves.
  bool OpenToAnySender(int waitMs);
  bool IsOpenToAnySender() const;

  Ipv4Address SenderAddress() const { return senderAddress_; }
  std::uint16_t SenderPort() const { return senderPort_; }
  // How many datagrams this member was handed (for tests).
  std::size_t Heard() const;

 private:
  friend class CSharedDatagramPort;
  friend std::unique_ptr<CDatagramPortMember> JoinPort(CUDPSocket&, int, int, std::uint16_t, const Ipv4Address&,
                                                       std::uint16_t);
  struct Datagram {
    std::vector<std::uint8_t> bytes;
    Ipv4Address sender{};
    std::uint16_t senderPort = 0;
    bool tooLong = false;
  };
  CDatagramPortMember(CSharedDatagramPort& port, const Ipv4Address& peer, std::uint16_t sourcePort)
      : port_(port), peer_(peer), sourcePort_(sourcePort) {}

  CSharedDatagramPort& port_;
  const Ipv4Address peer_;
  const std::uint16_t sourcePort_;  // 0: claims by address
  // Guarded by the port's lock.
  std::deque<Datagram> queue_;
  std::condition_variable arrived_;
  std::size_t heard_ = 0;
  bool waiting_ = false;  // for a datagram while another member receives
  // The member's own thread only.
  std::vector<std::uint8_t> buffer_;
  std::size_t bufferedAt_ = 0;
  int receiveTimeout_ = CUDPSocket::kTimeoutNotSet;
  Ipv4Address senderAddress_{};
  std::uint16_t senderPort_ = 0;
};

// Joins the local port (noBind, ifIndex, port as for CUDPSocket::Open) to hear the
// datagrams of peer; kNoAddress or kAnyAddress makes an open member. When no member
// holds that port, opener binds it (with its own notices, "no network" once per opener
// object) and hands its socket over. Null when the port cannot be bound, when another
// member already claims peer, or for an open member when there already is one.
std::unique_ptr<CDatagramPortMember> JoinDatagramPort(CUDPSocket& opener, int noBind, int ifIndex,
                                                      std::uint16_t port, const Ipv4Address& peer);
// The same for the datagrams from sourcePort (not 0), from any address; one member per
// source port.
std::unique_ptr<CDatagramPortMember> JoinDatagramPortForSourcePort(CUDPSocket& opener, int noBind, int ifIndex,
                                                                   std::uint16_t port, std::uint16_t sourcePort);

}  // namespace tavix
