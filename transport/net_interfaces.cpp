// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/net_interfaces.h"

#include <algorithm>

#include <net/if.h>
#include <net/if_arp.h>

#include "transport/network_notices.h"
#include "transport/socket_options.h"

namespace tavix {
namespace {

// Wireless adapters can report the Ethernet hardware type too, so the type alone is not enough.
bool IsEthernet(const NetInterfaceRecord& r) {
  return r.hardwareType == ARPHRD_ETHER && !r.wireless && (r.flags & IFF_POINTOPOINT) == 0;
}

// No record passes both tests, so each gives at most one entry; a wireless one that is not
// point-to-point gives none.
bool IsDialUp(const NetInterfaceRecord& r) {
  return (r.flags & IFF_POINTOPOINT) != 0 && (r.flags & IFF_LOOPBACK) == 0 && !IsEthernet(r);
}

}  // namespace

std::vector<NetInterfaceEntry> NumberInterfaces(const std::vector<NetInterfaceRecord>& records) {
  std::vector<NetInterfaceEntry> entries;
  // Two passes put Ethernet first whatever the system's order: ppp0, eth0, eth1 become eth0 = 0,
  // eth1 = 1, ppp0 = 2.
  for (const NetInterfaceRecord& r : records) {
    if (!IsEthernet(r)) continue;
    NetInterfaceEntry e;
    // An adapter without an address still counts; it answers with 0.0.0.0, which
    // binds to any address.
    e.address = r.hasIpv4 ? r.address : kAnyAddress;
    e.mask = r.hasIpv4 ? r.mask : kAnyAddress;
    e.hasHardwareAddress = true;
    // Bounded by both sizes: a longer hardware address is cut, a shorter one fills only the
    // leading octets.
    std::copy_n(r.hardwareAddress.begin(), std::min(r.hardwareAddress.size(), e.hardwareAddress.size()),
                e.hardwareAddress.begin());
    entries.push_back(e);
  }
  for (const NetInterfaceRecord& r : records) {
    if (!IsDialUp(r)) continue;
    NetInterfaceEntry e;
    e.dialUp = true;
    e.address = r.hasIpv4 ? r.address : kNoAddress;
    e.mask = kNoAddress;  // 255.255.255.255
    entries.push_back(e);
  }
  return entries;
}

CNetInterfaceList::CNetInterfaceList(std::shared_ptr<INetInterfaceSource> source) {
  SetSource(std::move(source));
}

CNetInterfaceList::~CNetInterfaceList() = default;

void CNetInterfaceList::SetSource(std::shared_ptr<INetInterfaceSource> source) {
  // Null selects the system's interfaces, so source_ is never null when Refresh calls it.
  if (!source) source = std::make_shared<CSystemNetInterfaces>();
  std::lock_guard lock(sourceMutex_);
  source_ = std::move(source);
}

CNetInterfaceList::Snapshot CNetInterfaceList::Refresh() {
  // The lock covers only the pointer copy. The read can be slow and runs outside it, and the copy
  // keeps the source alive if SetSource replaces it meanwhile.
  std::shared_ptr<INetInterfaceSource> source;
  {
    std::lock_guard lock(sourceMutex_);
    source = source_;
  }
  Snapshot snapshot;
  std::vector<NetInterfaceRecord> records;
  snapshot.haveData = source->Read(&records);
  if (snapshot.haveData) snapshot.entries = NumberInterfaces(records);
  return snapshot;
}

const NetInterfaceEntry* CNetInterfaceList::Find(const Snapshot& snapshot, int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= snapshot.entries.size()) return nullptr;
  // Points into the caller's snapshot, so it is valid only while that snapshot lives.
  return &snapshot.entries[static_cast<std::size_t>(index)];
}

int CNetInterfaceList::Count() {
  if (noBind_) return 1;
  Snapshot snapshot = Refresh();
  if (!snapshot.haveData) return 1;
  // One above the limit is enough to detect too many, and capping first keeps the cast to int in
  // range.
  int count = static_cast<int>(std::min<std::size_t>(snapshot.entries.size(), kMaxInterfaces + 1));
  if (count > kMaxInterfaces) {
    if (INetworkNotices* notices = NetworkNotices()) notices->TooManyInterfaces();
    return kMaxInterfaces;
  }
  return count;
}

Ipv4Address CNetInterfaceList::Address(int index) {
  if (noBind_) return kNoAddress;
  Snapshot snapshot = Refresh();
  const NetInterfaceEntry* entry = Find(snapshot, index);
  return entry ? entry->address : kNoAddress;
}

Ipv4Address CNetInterfaceList::Mask(int index) {
  if (noBind_) return kAnyAddress;
  Snapshot snapshot = Refresh();
  const NetInterfaceEntry* entry = Find(snapshot, index);
  return entry ? entry->mask : kAnyAddress;
}

bool CNetInterfaceList::HardwareAddress(int index, MacAddress* out) {
  if (noBind_) return false;
  Snapshot snapshot = Refresh();
  const NetInterfaceEntry* entry = Find(snapshot, index);
  if (!entry || !entry->hasHardwareAddress) return false;
  if (out) *out = entry->hardwareAddress;
  return true;
}

int CNetInterfaceList::IndexOfLocalAddress(int socket) {
  Ipv4Address local = LocalAddressOf(socket);
  return IndexOfAddress(local);
}

int CNetInterfaceList::IndexOfAddress(const Ipv4Address& address) {
  if (noBind_ || address == kAnyAddress) return 0;
  Snapshot snapshot = Refresh();
  for (std::size_t i = 0; i < snapshot.entries.size(); ++i) {
    if (snapshot.entries[i].address == address) return static_cast<int>(i);
  }
  // 0 means no match as well as the first entry, so it does not prove a match. Among equal
  // addresses the lowest index wins.
  return 0;
}

CNetInterfaceList& SharedNetInterfaces() {
  static CNetInterfaceList list;
  return list;
}

}  // namespace tavix
