// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An interface source fed from a table, and short ways to write its rows.
#include <mutex>
#include <string>
#include <vector>

#include <net/if.h>
#include <net/if_arp.h>

#include "transport/net_interface_source.h"

namespace tavix::testing {

// Stands in for the system's interface list: a test stores rows, and each Read copies them out, so
// a later Set shows at the next Read. One mutex guards both the rows and the availability flag,
// which lets a test change them while another thread reads. While the flag is false, Read fails
// and leaves the caller's vector untouched, which differs from succeeding with no rows. The free
// functions build rows whose flags and hardware type mark the sort of interface.
class CInterfaceTable : public INetInterfaceSource {
 public:
  CInterfaceTable() = default;
  explicit CInterfaceTable(std::vector<NetInterfaceRecord> rows) : rows_(std::move(rows)) {}
  bool Read(std::vector<NetInterfaceRecord>* records) override {
    std::lock_guard lock(mutex_);
    if (!available_) return false;
    *records = rows_;
    return true;
  }
  void Set(std::vector<NetInterfaceRecord> rows) {
    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
  }
  // false: the system cannot be asked at all.
  void SetAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
  }

 private:
  std::mutex mutex_;
  std::vector<NetInterfaceRecord> rows_;
  bool available_ = true;
};

inline NetInterfaceRecord EthernetRow(const std::string& name, Ipv4Address address, Ipv4Address mask,
                                      std::vector<std::uint8_t> mac = {0x02, 0, 0, 0, 0, 0x01}) {
  NetInterfaceRecord r;
  r.name = name;
  r.flags = IFF_UP | IFF_BROADCAST;
  r.hardwareType = ARPHRD_ETHER;
  r.hardwareAddress = std::move(mac);
  r.hasIpv4 = true;
  r.address = address;
  r.mask = mask;
  return r;
}

inline NetInterfaceRecord EthernetRowWithoutAddress(const std::string& name, std::vector<std::uint8_t> mac) {
  // The empty address and mask are placeholders; hasIpv4, cleared below, is what marks the row as
  // having no address.
  NetInterfaceRecord r = EthernetRow(name, {}, {}, std::move(mac));
  r.hasIpv4 = false;
  return r;
}

inline NetInterfaceRecord WirelessRow(const std::string& name, Ipv4Address address, Ipv4Address mask) {
  NetInterfaceRecord r = EthernetRow(name, address, mask, {0x02, 0, 0, 0, 0, 0x77});
  r.wireless = true;
  return r;
}

// A null address gives a link that is up but has no IPv4 address; otherwise the mask is that of a
// single host.
inline NetInterfaceRecord DialUpRow(const std::string& name, const Ipv4Address* address) {
  NetInterfaceRecord r;
  r.name = name;
  r.flags = IFF_UP | IFF_POINTOPOINT;
  r.hardwareType = ARPHRD_PPP;
  if (address) {
    r.hasIpv4 = true;
    r.address = *address;
    r.mask = {255, 255, 255, 255};
  }
  return r;
}

inline NetInterfaceRecord LoopbackRow() {
  NetInterfaceRecord r;
  r.name = "lo";
  r.flags = IFF_UP | IFF_LOOPBACK;
  r.hardwareType = ARPHRD_LOOPBACK;
  r.hardwareAddress = {0, 0, 0, 0, 0, 0};
  r.hasIpv4 = true;
  r.address = {127, 0, 0, 1};
  r.mask = {255, 0, 0, 0};
  return r;
}

}  // namespace tavix::testing
