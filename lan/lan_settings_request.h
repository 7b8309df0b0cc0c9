// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings request that changes one LAN adapter's network settings, the factory
// reset request for all of them, and the rule by which a discovery answer confirms
// that an adapter took the settings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lan/lan_layout.h"
#include "transport/ipv4.h"

namespace tavix {

using LanSettingsRequest = std::array<std::uint8_t, lan::request::kSize>;

struct LanSettings {
  Ipv4Address ipAddress{};
  Ipv4Address subnetMask{};
  Ipv4Address gateway{};
  bool dhcp = false;
  std::string name;  // cut to 16 characters in the request
};

// Low 16 bits of the complement of (a*256 + b) + (c*256 + d), no carry folding:
// 192.168.1.56 -> 0x3E1F.
std::uint16_t AddressCheckWord(const Ipv4Address& address);

// The request that names the adapter by its hardware address.
LanSettingsRequest BuildSettingsRequest(const LanSettings& settings, const MacAddress& adapter);
// The request every adapter that hears it takes: back to the factory network settings.
LanSettingsRequest BuildFactoryResetRequest();

// True when an answer from the adapters' port reports what the request asked for: the
// answer marker, the same name field and DHCP byte and, with DHCP off, the same
// address, mask and gateway. A short answer counts its missing bytes as 0.
bool AnswerConfirmsSettings(const std::uint8_t* answer, std::size_t length, const LanSettingsRequest& request);

}  // namespace tavix
