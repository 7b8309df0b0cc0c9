// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A LAN adapter's network settings and what its discovery service does with them:
// the answer it gives to the question, and the settings and factory-reset requests it
// takes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/lan/adapter_layout.h"

namespace tavix::sim {

using NameField = std::array<std::uint8_t, lan_wire::answer_at::kNameLength>;

struct AdapterNetState {
  lan_wire::Address address{};
  lan_wire::Address mask{};
  lan_wire::Address gateway{};
  bool dhcp = false;
  NameField name{};  // as stored: the characters, then what fills the field
};

// What does not change while the adapter runs.
struct AdapterFacts {
  unsigned version = 0x100;  // packed digits, 0x123 is 1.23
  lan_wire::HardwareAddress hardwareAddress{};
  std::uint8_t hardwareType = 0xFB;
};

// The name's characters (at most 16), the rest of the field filled with `fill`.
NameField MakeNameField(const std::string& name, std::uint8_t fill);
// The characters up to the first 0x00, 0xFF or 0xCC.
std::string NameOf(const NameField& field);

// The answer to the question, `length` bytes long (shorter ones are cut, longer ones
// padded with 0xEE).
std::vector<std::uint8_t> BuildAnswer(const AdapterFacts& facts, const AdapterNetState& state, std::size_t length);

// The adapter's check of an address in a request.
std::uint16_t AddressCheck(const lan_wire::Address& address);

enum class RequestEffect {
  kNotARequest,       // not a settings or reset request at all
  kSettingsTaken,     // settings for this adapter, now in force
  kOtherAdapter,      // settings that name another hardware address: ignored
  kBadCheck,          // the address's check word is wrong: ignored
  kFactoryReset,      // back to the factory settings the request carries
};

// Looks at a datagram that came to the service port and applies it to `state`.
RequestEffect TakeRequest(const std::uint8_t* data, std::size_t length, const AdapterFacts& facts,
                          AdapterNetState* state);

const char* EffectName(RequestEffect effect);

}  // namespace tavix::sim
