// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lan/lan_adapter_config.h"

namespace tavix::sim {
namespace {

// Supplies the factory values that differ between the two LAN kinds and checks a configuration
// before an adapter is started with it, stopping at the first value that cannot be played.
constexpr unsigned kMaxBaud = 4000000;

// Each nibble must be a decimal digit: 0x105 passes as 1.05, while 0x1A0 is below 0x999 but fails
// on its middle nibble.
bool VersionDigitsValid(unsigned version) {
  return version <= 0x999 && (version >> 8) <= 9 && ((version >> 4) & 0xF) <= 9 && (version & 0xF) <= 9;
}

}  // namespace

std::string FactoryNameOfKind(int kind) { return kind == 5 ? "PLOVER" : "EGRET"; }

std::uint8_t HardwareTypeOfLanKind(int kind) { return kind == 5 ? 0xF7 : 0xFB; }

bool ValidateLanAdapterConfig(const LanAdapterConfig& config, std::string* error) {
  // The caller may pass a null error when only the verdict matters.
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  if (config.kind != 5 && config.kind != 6) return fail("kind " + std::to_string(config.kind) + " is not a LAN kind (5 or 6)");
  if (!VersionDigitsValid(config.version)) return fail("the version must be three decimal digits, like 1.05");
  // An empty name passes, since it stands for the factory name.
  if (config.name.size() > lan_wire::answer_at::kNameLength) return fail("the name has at most 16 characters");
  if (config.answerCopies < 0 || config.answerCopies > 16) return fail("answer copies must be 0 to 16");
  if (config.answerPort == 0 || config.answerPort == lan_wire::kDatagramPort) {
    return fail("the answer port must not be 0 or the datagram port 292");
  }
  if (config.answerLength == 0 || config.answerLength > lan_wire::kLargestDatagram) {
    return fail("the answer length must be 1 to 2048 bytes");
  }
  if (config.baud > kMaxBaud) return fail("the baud rate is too high");
  return true;
}

}  // namespace tavix::sim
