// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lan/local_interface.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace tavix::sim {
namespace {

// Looks up the addresses a simulated adapter takes over from a real interface. getifaddrs gives
// separate entries for an interface's IPv4 address and its link layer, so one pass picks the IPv4
// entry and a second finds the AF_PACKET entry of the same name. A missing or non-IPv4 address is
// turned into 0.0.0.0.
lan_wire::Address FromSocketAddress(const sockaddr* address) {
  lan_wire::Address out{};
  if (!address || address->sa_family != AF_INET) return out;
  const auto* in = reinterpret_cast<const sockaddr_in*>(address);
  std::memcpy(out.data(), &in->sin_addr, out.size());
  return out;
}

}  // namespace

std::optional<LocalInterface> FindLocalInterface(const std::string& name) {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return std::nullopt;
  std::optional<LocalInterface> found;
  for (ifaddrs* entry = all; entry && !found; entry = entry->ifa_next) {
    // An entry may come without an address, so the pointer is tested before its family.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    if (!name.empty() && name != entry->ifa_name) continue;
    LocalInterface local;
    local.name = entry->ifa_name;
    local.address = FromSocketAddress(entry->ifa_addr);
    local.mask = FromSocketAddress(entry->ifa_netmask);
    found = local;
  }
  for (ifaddrs* entry = all; entry && found; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || found->name != entry->ifa_name) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // A hardware address of another length is not copied, and the field stays all zero.
    if (link->sll_halen == found->hardwareAddress.size()) {
      std::copy_n(link->sll_addr, found->hardwareAddress.size(), found->hardwareAddress.begin());
    }
  }
  // found holds copies, so the list can go.
  freeifaddrs(all);
  return found;
}

}  // namespace tavix::sim
