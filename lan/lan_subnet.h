// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The subnet rule that guards the commands on a LAN adapter: an adapter outside every
// local subnet cannot be reached by the commands.
#include <string>
#include <vector>

#include "lan/lan_answer.h"
#include "transport/ipv4.h"

namespace tavix {

class CDevice;

struct LocalSubnet {
  Ipv4Address address{};
  Ipv4Address mask{};
};

inline constexpr int kInLocalSubnet = 1;
inline constexpr int kNoInterfaceList = -3;
inline constexpr int kOutsideLocalSubnets = -4;

// The rule: 1 when an answer with this serial number text lies, by its own address and
// mask, in the network of one of the interfaces; -4 otherwise.
int IsInLocalSubnet(const std::string& serialText, const std::vector<LanAnswer>& answers,
                    const std::vector<LocalSubnet>& interfaces);

// The PC's IPv4 interfaces that are up and not loopback. False when the system could
// not be asked.
bool ReadLocalSubnets(std::vector<LocalSubnet>* interfaces);

// The check for a device against the program's LAN answer list and the PC's
// interfaces: 1, -3 when the interfaces could not be read, -4 otherwise.
int IsInLocalSubnet(const CDevice& device);

}  // namespace tavix
