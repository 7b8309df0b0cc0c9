// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_answer.h"

#include <algorithm>
#include <cstring>

#include "cable/device.h"
#include "lan/lan_layout.h"
#include "transport/port_info.h"

namespace tavix {

void CLanAnswerList::Add(const LanAnswer& answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

std::vector<LanAnswer> CLanAnswerList::All() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

void CLanAnswerList::Clear() {
  std::lock_guard lock(mutex_);
  answers_.clear();
}

CLanAnswerList& SharedLanAnswers() {
  static CLanAnswerList list;
  return list;
}

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> BytesAt(const LanAnswer& answer, std::size_t offset) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(answer.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
  return out;
}

bool EndsListName(std::uint8_t b) {
  return b == lan::kNameEndZero || b == lan::kNameEndErased || b == lan::kNameEndFill;
}

}  // namespace

LanAnswer StoreLanAnswer(const std::uint8_t* data, std::size_t length) {
  LanAnswer answer{};
  if (data) std::memcpy(answer.data(), data, std::min(length, answer.size()));
  return answer;
}

bool HasAnswerMarker(const LanAnswer& answer) {
  return std::equal(lan::kAnswerMarker.begin(), lan::kAnswerMarker.end(), answer.begin() + lan::answer::kMarker);
}

Ipv4Address AnswerIpAddress(const LanAnswer& answer) { return BytesAt<4>(answer, lan::answer::kIp); }
MacAddress AnswerHardwareAddress(const LanAnswer& answer) { return BytesAt<6>(answer, lan::answer::kMac); }
Ipv4Address AnswerSubnetMask(const LanAnswer& answer) { return BytesAt<4>(answer, lan::answer::kMask); }
Ipv4Address AnswerGateway(const LanAnswer& answer) { return BytesAt<4>(answer, lan::answer::kGateway); }
bool AnswerDhcpActive(const LanAnswer& answer) { return answer[lan::answer::kDhcp] == lan::kDhcpOn; }
std::uint8_t AnswerHardwareType(const LanAnswer& answer) { return answer[lan::answer::kHardwareType]; }
int AnswerDeviceKind(const LanAnswer& answer) { return CDevice::KindFromHardwareType(AnswerHardwareType(answer)); }

std::uint32_t AnswerVersion(const LanAnswer& answer) {
  std::uint32_t version = 0;
  for (std::size_t i = 0; i < lan::answer::kVersionSize; ++i) {
    version = (version << 4) | (answer[lan::answer::kVersion + i] & 0x0Fu);
  }
  return version;
}

std::string AnswerListName(const LanAnswer& answer) {
  std::string name;
  for (std::size_t i = 0; i < lan::answer::kNameSize; ++i) {
    const std::uint8_t b = answer[lan::answer::kName + i];
    if (EndsListName(b)) break;
    name.push_back(static_cast<char>(b));
  }
  return name;
}

std::string AnswerSettingsName(const LanAnswer& answer) {
  std::string name;
  for (std::size_t i = 0; i < lan::answer::kNameSize; ++i) {
    const std::uint8_t b = answer[lan::answer::kName + i];
    if (b == 0) break;
    name.push_back(static_cast<char>(b));
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string AnswerSerialText(const LanAnswer& answer) {
  CPortInfo port;
  port.portKind = kPortLan;
  port.macAddress = AnswerHardwareAddress(answer);
  return port.GetSerialText();
}

}  // namespace tavix
