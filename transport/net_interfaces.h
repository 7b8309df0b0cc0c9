// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbered list of the PC's network interfaces that the sockets bind to and
// compute broadcast addresses from. Numbers start at 0: first every Ethernet
// interface (hardware type Ethernet, not wireless) in the system's order, then the
// dial-up (point-to-point) interfaces. Every question reads the system afresh, so
// interfaces that come and go are followed.
//
// In no-bind mode the list answers as one interface without an address: sockets
// then bind to any local address and broadcasts go to 255.255.255.255.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "transport/ipv4.h"
#include "transport/net_interface_source.h"

namespace tavix {

// One interface as the list numbers it.
struct NetInterfaceEntry {
  Ipv4Address address = kNoAddress;  // the any-address for an Ethernet interface without one
  Ipv4Address mask{};
  bool dialUp = false;
  bool hasHardwareAddress = false;
  MacAddress hardwareAddress{};
};

// Orders and classifies what a source reported; the list answers from this.
std::vector<NetInterfaceEntry> NumberInterfaces(const std::vector<NetInterfaceRecord>& records);

class CNetInterfaceList {
 public:
  static constexpr int kMaxInterfaces = 64;

  // Without a source the list reads the machine's interfaces.
  explicit CNetInterfaceList(std::shared_ptr<INetInterfaceSource> source = nullptr);
  virtual ~CNetInterfaceList();
  CNetInterfaceList(const CNetInterfaceList&) = delete;
  CNetInterfaceList& operator=(const CNetInterfaceList&) = delete;

  // Replaces where the data comes from; null goes back to the machine's interfaces.
  void SetSource(std::shared_ptr<INetInterfaceSource> source);

  void SetNoBind(int flag) { noBind_ = flag != 0 ? 1 : 0; }
  int NoBind() const { return noBind_; }

  // Number of interfaces. No-bind mode: 1; no data from the system: 1 (one
  // interface without an address). More than 64: message 1901, and 64.
  int Count();
  // kNoAddress in no-bind mode or for a missing interface.
  Ipv4Address Address(int index);
  // 0.0.0.0 in no-bind mode or for a missing interface; 255.255.255.255 for dial-up.
  Ipv4Address Mask(int index);
  // The Ethernet interface's hardware address; false in no-bind mode, for dial-up
  // interfaces and for a missing one.
  bool HardwareAddress(int index, MacAddress* out);
  // Number of the interface whose address is the socket's local address; 0 in
  // no-bind mode, for the any-address and when none matches.
  int IndexOfLocalAddress(int socket);
  int IndexOfAddress(const Ipv4Address& address);

 private:
  struct Snapshot {
    bool haveData = false;
    std::vector<NetInterfaceEntry> entries;
  };
  // A fresh copy per question: threads that ask at the same time never share data
  // that a refresh replaces.
  Snapshot Refresh();
  const NetInterfaceEntry* Find(const Snapshot& snapshot, int index) const;

  std::atomic<int> noBind_{0};
  std::mutex sourceMutex_;
  std::shared_ptr<INetInterfaceSource> source_;
};

// The list the whole program shares; every socket consults it.
CNetInterfaceList& SharedNetInterfaces();

}  // namespace tavix
