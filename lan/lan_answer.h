// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a discovery answer. An answer is kept as its first 122 bytes (the LAN answer
// list of the application); a shorter one counts its missing bytes as 0.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "transport/ipv4.h"

namespace tavix {

inline constexpr std::size_t kLanAnswerSize = 122;
using LanAnswer = std::array<std::uint8_t, kLanAnswerSize>;

// The answers of the last LAN discovery: probe threads add, each search empties it,
// the commands on a LAN adapter read it (the subnet check, the settings dialog).
class CLanAnswerList {
 public:
  void Add(const LanAnswer& answer);
  std::vector<LanAnswer> All() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LanAnswer> answers_;
};

// The program's one list.
CLanAnswerList& SharedLanAnswers();

// The first 122 bytes of a received answer, zero-filled when it was shorter.
LanAnswer StoreLanAnswer(const std::uint8_t* data, std::size_t length);

bool HasAnswerMarker(const LanAnswer& answer);
Ipv4Address AnswerIpAddress(const LanAnswer& answer);
MacAddress AnswerHardwareAddress(const LanAnswer& answer);
Ipv4Address AnswerSubnetMask(const LanAnswer& answer);
Ipv4Address AnswerGateway(const LanAnswer& answer);
bool AnswerDhcpActive(const LanAnswer& answer);
std::uint8_t AnswerHardwareType(const LanAnswer& answer);
// The device kind the hardware type byte stands for (0 for an unknown byte).
int AnswerDeviceKind(const LanAnswer& answer);
// The low four bits of the three version bytes as packed digits: '1' '2' '3' -> 0x123.
std::uint32_t AnswerVersion(const LanAnswer& answer);
// The name as the discovery lists it: up to the first 0x00, 0xFF or 0xCC, at most 16.
std::string AnswerListName(const LanAnswer& answer);
// The name as the settings show it: up to the first zero byte, trailing blanks removed.
std::string AnswerSettingsName(const LanAnswer& answer);
// "%08ld" of the last three bytes of the hardware address, as the device list shows it.
std::string AnswerSerialText(const LanAnswer& answer);

}  // namespace tavix
