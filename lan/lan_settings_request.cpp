// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_settings_request.h"

#include <algorithm>
#include <vector>

namespace tavix {
namespace {

template <typename Bytes>
void Put(LanSettingsRequest& request, std::size_t offset, const Bytes& bytes) {
  std::copy(std::begin(bytes), std::end(bytes), request.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutMarker(LanSettingsRequest& request, std::string_view marker) {
  std::copy(marker.begin(), marker.end(), request.begin() + lan::request::kMarker);
}

void PutCheckWord(LanSettingsRequest& request, const Ipv4Address& address) {
  const std::uint16_t word = AddressCheckWord(address);
  request[lan::request::kCheckWord] = static_cast<std::uint8_t>(word >> 8);
  request[lan::request::kCheckWord + 1] = static_cast<std::uint8_t>(word & 0xFF);
}

}  // namespace

std::uint16_t AddressCheckWord(const Ipv4Address& address) {
  const unsigned sum = (address[0] * 256u + address[1]) + (address[2] * 256u + address[3]);
  return static_cast<std::uint16_t>(~sum & 0xFFFFu);
}

LanSettingsRequest BuildSettingsRequest(const LanSettings& settings, const MacAddress& adapter) {
  LanSettingsRequest request{};
  PutMarker(request, lan::kSettingsMarker);
  Put(request, lan::request::kIp, settings.ipAddress);
  PutCheckWord(request, settings.ipAddress);
  Put(request, lan::request::kMac, adapter);
  // A name of 20 characters loses its last 4. A shorter one keeps the array's zeros behind it, and
  // AnswerConfirmsSettings compares those zeros too.
  const std::size_t nameLength = std::min(settings.name.size(), lan::request::kNameSize);
  std::copy_n(settings.name.begin(), nameLength, request.begin() + lan::request::kName);
  Put(request, lan::request::kMask, settings.subnetMask);
  Put(request, lan::request::kGateway, settings.gateway);
  request[lan::request::kDhcp] = settings.dhcp ? lan::kDhcpOn : lan::kDhcpOff;
  return request;
}

LanSettingsRequest BuildFactoryResetRequest() {
  // The hardware address and the name stay zero: this request singles out no adapter.
  LanSettingsRequest request{};
  PutMarker(request, lan::kFactoryResetMarker);
  Put(request, lan::request::kIp, lan::kFactoryIp);
  Ipv4Address factoryIp{};
  std::copy(std::begin(lan::kFactoryIp), std::end(lan::kFactoryIp), factoryIp.begin());
  PutCheckWord(request, factoryIp);
  Put(request, lan::request::kMask, lan::kFactoryMask);
  Put(request, lan::request::kGateway, lan::kFactoryGateway);
  request[lan::request::kDhcp] = lan::kDhcpOn;
  return request;
}

bool AnswerConfirmsSettings(const std::uint8_t* answer, std::size_t length, const LanSettingsRequest& request) {
  // The missing bytes of a short answer count as 0.
  std::vector<std::uint8_t> a(lan::answer::kSize, 0);
  if (answer) std::copy_n(answer, std::min(length, a.size()), a.begin());
  auto same = [&](std::size_t answerOffset, std::size_t requestOffset, std::size_t size) {
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(answerOffset),
                      a.begin() + static_cast<std::ptrdiff_t>(answerOffset + size),
                      request.begin() + static_cast<std::ptrdiff_t>(requestOffset));
  };
  if (!std::equal(lan::kAnswerMarker.begin(), lan::kAnswerMarker.end(), a.begin() + lan::answer::kMarker)) {
    return false;
  }
  if (!same(lan::answer::kName, lan::request::kName, lan::request::kNameSize)) return false;
  // Only the adapter the request names confirms it: another one with the same name and
  // DHCP on would otherwise confirm settings that nobody took. A factory reset names none.
  const bool namesAdapter = std::equal(lan::kSettingsMarker.begin(), lan::kSettingsMarker.end(),
                                       request.begin() + lan::request::kMarker);
  if (namesAdapter && !same(lan::answer::kMac, lan::request::kMac, 6)) return false;
  const bool dhcpOff = request[lan::request::kDhcp] != lan::kDhcpOn;
  if (dhcpOff && !(same(lan::answer::kIp, lan::request::kIp, 4) && same(lan::answer::kGateway, lan::request::kGateway, 4) &&
                   same(lan::answer::kMask, lan::request::kMask, 4))) {
    return false;
  }
  return a[lan::answer::kDhcp] == request[lan::request::kDhcp];
}

}  // namespace tavix
