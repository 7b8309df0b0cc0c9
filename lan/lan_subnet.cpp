// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_subnet.h"

#include <net/if.h>

#include "cable/device.h"
#include "lan/lan_answer.h"
#include "transport/net_interface_source.h"

namespace tavix {
namespace {

bool SameNetwork(const Ipv4Address& a, const Ipv4Address& aMask, const Ipv4Address& b, const Ipv4Address& bMask) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] & aMask[i]) != (b[i] & bMask[i])) return false;
  }
  return true;
}

}  // namespace

int IsInLocalSubnet(const std::string& serialText, const std::vector<LanAnswer>& answers,
                    const std::vector<LocalSubnet>& interfaces) {
  for (const LocalSubnet& local : interfaces) {
    for (const LanAnswer& answer : answers) {
      if (AnswerSerialText(answer) != serialText) continue;
      if (SameNetwork(AnswerIpAddress(answer), AnswerSubnetMask(answer), local.address, local.mask)) {
        return kInLocalSubnet;
      }
    }
  }
  return kOutsideLocalSubnets;
}

bool ReadLocalSubnets(std::vector<LocalSubnet>* interfaces) {
  interfaces->clear();
  std::vector<NetInterfaceRecord> records;
  // A failed read leaves the caller's list empty, as it was cleared above.
  if (!CSystemNetInterfaces().Read(&records)) return false;
  for (const NetInterfaceRecord& record : records) {
    if (!record.hasIpv4 || !(record.flags & IFF_UP) || (record.flags & IFF_LOOPBACK)) continue;
    interfaces->push_back({record.address, record.mask});
  }
  return true;
}

int IsInLocalSubnet(const CDevice& device) {
  std::vector<LocalSubnet> interfaces;
  if (!ReadLocalSubnets(&interfaces)) return kNoInterfaceList;
  return IsInLocalSubnet(device.GetSerialText(), SharedLanAnswers().All(), interfaces);
}

}  // namespace tavix
