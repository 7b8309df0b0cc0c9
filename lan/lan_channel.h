// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The channel of a LAN adapter. It carries the cable protocol byte for byte, as the
// serial and USB channels do, so the cable code serves the LAN adapters unchanged:
//
// - loader mode 0: a TCP connection to the adapter, port 64738; every Write is one
//   record (16-bit little-endian length, then the data) on the stream;
// - loader mode 1 (the adapter's loader after a restart): UDP datagrams on port 292;
//   every Write is one datagram "EgrEt!" + data.
//
// What comes back is not framed: the stream, or the received datagrams in order of
// arrival, are read byte by byte. A datagram that starts with "EgrEt!" is a PC's
// request, never an adapter's answer (the PC hears its own broadcasts on port 292): it
// is passed over. Registered for port kind 2.
//
// Port 292 is shared (transport/shared_datagram_port.h): the channels of several
// adapters hold it at once, each hearing the datagrams from its adapter's address, so
// their loaders can be updated side by side. Once a channel has written "setip" its
// adapter may answer from an address nobody knows: from then on until it closes the
// channel also hears what no other channel claims, and only one channel at a time may
// do so (a second "setip" waits for the first channel to close).
#include <cstdint>
#include <memory>
#include <vector>

#include "transport/channel.h"
#include "transport/net_interfaces.h"
#include "transport/shared_datagram_port.h"
#include "transport/tcp_client.h"
#include "transport/udp_socket.h"

namespace tavix {

// The sockets take -1 for "no interface" where the descriptor holds 0xFFFF.
int SocketInterfaceIndex(const CPortInfo& port);

class CLanChannel : public CChannel {
 public:
  CLanChannel();
  ~CLanChannel() override;

  // Mode 1: the datagram socket. Mode 0: the stream; when the adapter does not accept
  // it, the datagram socket all the same (the first exchange then fails). False only
  // when neither opened.
  bool Open() override;
  // The stream is connected (normally false in mode 1).
  bool IsOpen() const override;
  // Closes the stream and the datagram socket. Returns 1.
  int Close() override;
  // Receive time-out of the stream and of the datagram socket. Returns 1.
  int SetTimeouts(int ms) override;
  // A byte; a time-out (also when the adapter closed the stream); "gone" on another
  // stream failure. The sockets wait by the receive time-out SetTimeouts gave them.
  ReadResult Read(ReadDeadline deadline) override;
  // At most 1024 bytes; true when the whole record or datagram went out.
  bool Write(const std::uint8_t* buffer, std::size_t length) override;
  // Forgets received datagram bytes not yet read; the stream is not touched. Returns 1.
  int Purge() override;
  // Always exactly one candidate, without any traffic: the broadcast descriptor that
  // the discovery runs on. Returns 1.
  int Enumerate(CChannelList& list) override;
  // Adapter's address and hardware address, then the PC interface's. Returns 1.
  int FillLoaderParams(LoaderParams block) override;

  // For tests: the stream, and whether the channel holds port 292.
  const CTCPClient& Stream() const { return stream_; }
  bool HoldsDatagramPort() const { return datagrams_ != nullptr; }
  // Datagrams the channel was handed on port 292 since it was made.
  std::size_t DatagramsHeard() const;

 private:
  bool OpenDatagrams();
  void LeaveDatagramPort();
  // The next byte of the adapter's datagrams; 0 when none came in time.
  int ReadDatagramByte(std::uint8_t* byte);

  CNetInterfaceList interfaces_;
  CTCPClient stream_;
  // Binds port 292 when no channel holds it yet (and keeps its "no network" told once).
  CUDPSocket opener_;
  std::unique_ptr<CDatagramPortMember> datagrams_;
  std::size_t heardBefore_ = 0;  // by the shares of port 292 given up
  // The next byte of the stream: from what one receive took, else from a new receive.
  ReadResult ReadStreamByte();

  // The rest of the adapter's datagram being read.
  std::vector<std::uint8_t> pending_;
  std::size_t pendingAt_ = 0;
  // What the last stream receive took beyond the bytes read so far.
  std::vector<std::uint8_t> streamPending_;
  std::size_t streamAt_ = 0;
};

// The descriptor of the search's LAN candidate.
CPortInfo LanCandidatePort();

}  // namespace tavix
