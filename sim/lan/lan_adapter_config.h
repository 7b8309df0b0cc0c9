// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a simulated LAN adapter is set up: its kind and firmware, its network settings
// at start, and the odd behaviours a test may ask for.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sim/fault_injector.h"
#include "sim/lan/adapter_layout.h"
#include "sim/lan/emergency_state.h"

namespace tavix::sim {

struct LanAdapterConfig {
  int kind = 6;                        // 5 or 6
  unsigned version = 0x100;            // packed digits, 0x105 is 1.05
  std::string name;                    // empty: the kind's factory name
  std::uint8_t nameFill = 0x00;        // what follows the name in its 16-byte field
  std::optional<std::uint8_t> hardwareType;  // default: the kind's (0xF7, 0xFB)

  // Network settings at start. Unset ones come from the namespace's interface.
  std::string interfaceName;           // empty: the first one up, not loopback, with IPv4
  std::optional<lan_wire::Address> address;
  std::optional<lan_wire::Address> mask;
  std::optional<lan_wire::HardwareAddress> hardwareAddress;
  lan_wire::Address gateway{};
  bool dhcp = false;

  // Behaviour.
  int answerCopies = 1;                             // 2: every question is answered twice
  std::uint16_t answerPort = lan_wire::kServicePort;  // source port of the answers
  bool broadcastAnswers = false;  // answers to 255.255.255.255 (the asker's port), not to the asker
  std::size_t answerLength = lan_wire::answer_at::kLength;
  bool refuseStream = false;    // no TCP service: connections are refused
  bool takeSettings = true;     // false: settings requests are heard but not taken
  bool keepName = false;        // a settings request is taken, but the name field stays as it was

  // The adapter's command processor (the cable protocol on the stream and in datagrams).
  unsigned baud = 0;
  FaultPlan faults;

  // A broken adapter answers only the emergency port 291 until it is brought back.
  EmergencyCondition emergency = EmergencyCondition::kNone;
  EmergencyFaults emergencyFaults;
};

// The factory name of a kind: "PLOVER" or "EGRET".
std::string FactoryNameOfKind(int kind);
// The hardware type byte of a kind: 0xF7 (5) or 0xFB (6).
std::uint8_t HardwareTypeOfLanKind(int kind);

// False with a reason when the adapter cannot be played as configured.
bool ValidateLanAdapterConfig(const LanAdapterConfig& config, std::string* error);

}  // namespace tavix::sim
