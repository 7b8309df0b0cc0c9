// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the interface list gets its data: the system's interfaces as getifaddrs
// reports them, or (in tests) a table.
#include <cstdint>
#include <string>
#include <vector>

#include "transport/ipv4.h"

namespace tavix {

// One interface of the machine, as the system describes it.
struct NetInterfaceRecord {
  std::string name;
  std::uint32_t flags = 0;          // IFF_UP, IFF_LOOPBACK, IFF_POINTOPOINT, ...
  std::uint16_t hardwareType = 0;   // ARPHRD_*; 0 when the system gave none
  bool wireless = false;
  std::vector<std::uint8_t> hardwareAddress;
  bool hasIpv4 = false;             // address and mask below are its first IPv4 address
  Ipv4Address address{};
  Ipv4Address mask{};
};

class INetInterfaceSource {
 public:
  virtual ~INetInterfaceSource() = default;
  // Every interface in the system's order. False when the system could not be asked.
  // Called from any thread.
  virtual bool Read(std::vector<NetInterfaceRecord>* records) = 0;
};

// The machine's interfaces, read with getifaddrs each time: hardware type and
// address from the packet entries, the first IPv4 address and mask of each
// interface, and whether it is a wireless one.
class CSystemNetInterfaces : public INetInterfaceSource {
 public:
  bool Read(std::vector<NetInterfaceRecord>* records) override;
};

}  // namespace tavix
