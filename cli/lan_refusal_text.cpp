// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/lan_refusal_text.h"

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

struct FieldWords {
  int textId;
  const char* option;
};

FieldWords WordsOf(LanField field) {
  switch (field) {
    case LanField::kIpAddress: break;
    case LanField::kSubnetMask: return {text_ids::kLanFieldMask, "--mask"};
    case LanField::kGateway: return {text_ids::kLanFieldGateway, "--gateway"};
  }
  return {text_ids::kLanFieldIp, "--ip"};
}

// Tells a typed value from one the adapter keeps, by whether the field's own option was present.
bool Given(LanField field, const CliOptions& options) {
  switch (field) {
    case LanField::kIpAddress: break;
    case LanField::kSubnetMask: return options.subnetMask.has_value();
    case LanField::kGateway: return options.gateway.has_value();
  }
  return options.ipAddress.has_value();
}

int FaultTextId(LanAddressFault fault) {
  switch (fault) {
    case LanAddressFault::kNone: case LanAddressFault::kNotAHost: break;
    case LanAddressFault::kLoopback: return text_ids::kLanLoopback;
    case LanAddressFault::kMulticast: return text_ids::kLanMulticast;
    case LanAddressFault::kReserved: return text_ids::kLanReserved;
    case LanAddressFault::kBroadcast: return text_ids::kLanBroadcast;
    case LanAddressFault::kMaskNotContiguous: return text_ids::kLanMaskNotContiguous;
    case LanAddressFault::kMaskUnusable: return text_ids::kLanMaskUnusable;
    case LanAddressFault::kNetworkAddress: return text_ids::kLanNetworkAddress;
    case LanAddressFault::kSubnetBroadcast: return text_ids::kLanSubnetBroadcast;
    case LanAddressFault::kOutsideSubnet: return text_ids::kLanGatewayOutsideSubnet;
  }
  // The general text, shared by kNotAHost and kNone.
  return text_ids::kLanNotAHost;
}

}  // namespace

std::string LanRefusalText(const LanAddressProblem& problem, const CliOptions& given) {
  const FieldWords words = WordsOf(problem.field);
  const std::string field = LoadText(words.textId);
  const std::string value = ToText(problem.value);
  const std::string subnet = SubnetText(problem.ipAddress, problem.subnetMask);
  const std::string ipAddress = ToText(problem.ipAddress);
  // Surplus arguments are ignored: each text takes the ones it names.
  std::string reason =
      FormatText(LoadText(FaultTextId(problem.fault)), field.c_str(), value.c_str(), subnet.c_str(), ipAddress.c_str());
  // For example, changing only --ip can leave the kept gateway outside the new subnet; the reason
  // is then about a value not typed, so --gateway is named with it.
  if (!Given(problem.field, given)) reason = FormatText(LoadText(text_ids::kLanKeptValue), reason.c_str(), words.option);
  // Wrapped last, so that both kinds of reason end up inside the same refusal sentence.
  return FormatText(LoadText(text_ids::kLanRefused), reason.c_str());
}

}  // namespace tavix::cli
