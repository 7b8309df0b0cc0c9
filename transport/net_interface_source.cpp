// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/net_interface_source.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <ifaddrs.h>
// net/if.h before the kernel headers: it keeps them from defining ifreq again.
#include <net/if.h>
#include <linux/if_packet.h>
#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavix {
namespace {

// getifaddrs names an address with a label ("lan0:1") after the label; the
// interface is the part before the colon.
std::string DeviceName(const char* name) {
  std::string device = name ? name : "";
  std::size_t colon = device.find(':');
  if (colon != std::string::npos) device.resize(colon);
  return device;
}

NetInterfaceRecord& RecordFor(std::vector<NetInterfaceRecord>* records, const std::string& name) {
  auto found = std::find_if(records->begin(), records->end(),
                            [&](const NetInterfaceRecord& r) { return r.name == name; });
  if (found != records->end()) return *found;
  records->push_back(NetInterfaceRecord{});
  records->back().name = name;
  return records->back();
}

// The wireless extensions answer SIOCGIWNAME for every wireless interface of the
// socket's own network namespace and fail for all others.
bool AnswersWirelessName(int probeSocket, const std::string& name) {
  if (probeSocket < 0 || name.size() >= IFNAMSIZ) return false;
  iwreq request{};
  std::memcpy(request.ifr_name, name.c_str(), name.size());
  return ioctl(probeSocket, SIOCGIWNAME, &request) == 0;
}

// Kernels built without the wireless extensions still show a phy80211 link in
// sysfs. sysfs belongs to the namespace it was mounted in, which need not be the
// caller's: the entry counts only when its interface number is the caller's too.
bool HasWirelessPhy(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
  const std::string base = "/sys/class/net/" + name;
  if (access((base + "/phy80211").c_str(), F_OK) != 0) return false;
  std::ifstream indexFile(base + "/ifindex");
  unsigned sysfsIndex = 0;
  if (!(indexFile >> sysfsIndex)) return false;
  return sysfsIndex != 0 && sysfsIndex == if_nametoindex(name.c_str());
}

}  // namespace

bool CSystemNetInterfaces::Read(std::vector<NetInterfaceRecord>* records) {
  records->clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    NetInterfaceRecord& record = RecordFor(records, DeviceName(entry->ifa_name));
    const sockaddr* address = entry->ifa_addr;
    if (!address) continue;
    if (address->sa_family == AF_PACKET) {
      record.flags = entry->ifa_flags;
      sockaddr_ll link{};
      std::memcpy(&link, address, sizeof link);
      record.hardwareType = link.sll_hatype;
      std::size_t length = std::min<std::size_t>(link.sll_halen, sizeof link.sll_addr);
      record.hardwareAddress.assign(link.sll_addr, link.sll_addr + length);
    } else if (address->sa_family == AF_INET && !record.hasIpv4) {
      sockaddr_in in{};
      std::memcpy(&in, address, sizeof in);
      record.address = FromInAddr(in.sin_addr);
      if (entry->ifa_netmask) {
        sockaddr_in mask{};
        std::memcpy(&mask, entry->ifa_netmask, sizeof mask);
        record.mask = FromInAddr(mask.sin_addr);
      }
      record.flags |= entry->ifa_flags;
      record.hasIpv4 = true;
    }
  }
  freeifaddrs(list);

  // A datagram socket only to ask the kernel about the interfaces; it sends nothing.
  int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  for (NetInterfaceRecord& record : *records) {
    record.wireless = AnswersWirelessName(probe, record.name) || HasWirelessPhy(record.name);
  }
  if (probe >= 0) close(probe);
  return true;
}

}  // namespace tavix
