// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lan/adapter_net_state.h"

#include <algorithm>

namespace tavix::sim {
namespace {

using namespace lan_wire;

constexpr std::uint8_t kAnswerPadding = 0xEE;

// The length is tested first, so a short datagram is not read past its end.
bool StartsWith(const std::uint8_t* data, std::size_t length, std::string_view head) {
  return length >= head.size() && std::equal(head.begin(), head.end(), data);
}

template <typename Bytes>
void CopyTo(std::vector<std::uint8_t>& out, std::size_t at, const Bytes& bytes) {
  // Overwrites bytes in place and never grows `out`, which must already reach past the last byte
  // copied.
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// Does no bounds check; TakeRequest's length test covers the offsets used here.
template <std::size_t N>
std::array<std::uint8_t, N> Take(const std::uint8_t* data, std::size_t at) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(data + at, N, out.begin());
  return out;
}

bool CheckMatches(const std::uint8_t* data) {
  const std::uint16_t sent =
      static_cast<std::uint16_t>(data[request_at::kCheck] << 8 | data[request_at::kCheck + 1]);
  return sent == AddressCheck(Take<4>(data, request_at::kAddress));
}

void TakeAddresses(const std::uint8_t* data, AdapterNetState* state) {
  state->address = Take<4>(data, request_at::kAddress);
  state->mask = Take<4>(data, request_at::kMask);
  state->gateway = Take<4>(data, request_at::kGateway);
  // Only 0xAA turns DHCP on; any other value, not just 0xFF, turns it off.
  state->dhcp = data[request_at::kDhcp] == kDhcpRunning;
  std::copy_n(data + request_at::kName, request_at::kNameLength, state->name.begin());
}

}  // namespace

NameField MakeNameField(const std::string& name, std::uint8_t fill) {
  NameField field;
  field.fill(fill);
  // A name of 16 characters or more fills the whole field and leaves no fill byte to end it;
  // NameOf then stops at the field's end.
  std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
  return field;
}

std::string NameOf(const NameField& field) {
  std::string name;
  for (std::uint8_t b : field) {
    // MakeNameField should be given one of these three values as fill if NameOf is to return the
    // name alone; blanks, for example, would come back as part of it.
    if (b == 0x00 || b == 0xFF || b == 0xCC) break;
    name.push_back(static_cast<char>(b));
  }
  return name;
}

std::vector<std::uint8_t> BuildAnswer(const AdapterFacts& facts, const AdapterNetState& state, std::size_t length) {
  // Built at full size even when a shorter answer is wanted, so that the fixed offsets below are
  // valid; the resize at the end cuts it. With length 100 the answer ends after two bytes of the
  // mask.
  std::vector<std::uint8_t> answer(std::max(length, answer_at::kLength), 0);
  std::fill(answer.begin() + answer_at::kLength, answer.end(), kAnswerPadding);
  std::copy(kAnswerHead.begin(), kAnswerHead.end(), answer.begin() + answer_at::kHead);
  CopyTo(answer, answer_at::kAddress, state.address);
  CopyTo(answer, answer_at::kHardwareAddress, facts.hardwareAddress);
  // The firmware reports its version as three ASCII digits.
  answer[answer_at::kVersionDigits] = static_cast<std::uint8_t>('0' + ((facts.version >> 8) & 0xF));
  answer[answer_at::kVersionDigits + 1] = static_cast<std::uint8_t>('0' + ((facts.version >> 4) & 0xF));
  answer[answer_at::kVersionDigits + 2] = static_cast<std::uint8_t>('0' + (facts.version & 0xF));
  CopyTo(answer, answer_at::kName, state.name);
  CopyTo(answer, answer_at::kMask, state.mask);
  CopyTo(answer, answer_at::kGateway, state.gateway);
  answer[answer_at::kDhcp] = state.dhcp ? kDhcpRunning : kDhcpStopped;
  answer[answer_at::kHardwareType] = facts.hardwareType;
  answer.resize(length);
  return answer;
}

std::uint16_t AddressCheck(const lan_wire::Address& address) {
  // The two halves are added as 16-bit words and the sum is inverted; the cast drops a carry. The
  // bytes 1, 2, 3, 4 give 0x0102 + 0x0304 = 0x0406 and the check 0xFBF9.
  const unsigned high = address[0] * 256u + address[1];
  const unsigned low = address[2] * 256u + address[3];
  return static_cast<std::uint16_t>(~(high + low));
}

RequestEffect TakeRequest(const std::uint8_t* data, std::size_t length, const AdapterFacts& facts,
                          AdapterNetState* state) {
  // Longer datagrams are accepted and their extra bytes ignored.
  if (!data || length < request_at::kLength) return RequestEffect::kNotARequest;
  const bool settings = StartsWith(data, length, kSettingsHead);
  const bool reset = StartsWith(data, length, kResetHead);
  if (!settings && !reset) return RequestEffect::kNotARequest;
  if (!CheckMatches(data)) return RequestEffect::kBadCheck;
  // A reset request is not compared with the hardware address; its check word is enough.
  if (settings && Take<6>(data, request_at::kHardwareAddress) != facts.hardwareAddress) {
    return RequestEffect::kOtherAdapter;
  }
  TakeAddresses(data, state);
  return settings ? RequestEffect::kSettingsTaken : RequestEffect::kFactoryReset;
}

const char* EffectName(RequestEffect effect) {
  switch (effect) {
    case RequestEffect::kNotARequest: return "not a request";
    case RequestEffect::kSettingsTaken: return "settings taken";
    case RequestEffect::kOtherAdapter: return "settings for another adapter, ignored";
    case RequestEffect::kBadCheck: return "request with a wrong address check, ignored";
    case RequestEffect::kFactoryReset: return "factory reset";
  }
  // Reached by a value outside the enumeration.
  return "?";
}

}  // namespace tavix::sim
