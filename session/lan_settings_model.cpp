// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/lan_settings_model.h"

#include "cable/device.h"
#include "lan/lan_answer.h"

namespace tavix {
namespace {

// The access text without its leading "IP:"; empty for a device without an address.
std::string AddressPartOf(const std::string& accessText) {
  const std::string prefix = "IP:";
  if (accessText.compare(0, prefix.size(), prefix) != 0) return {};
  return accessText.substr(prefix.size());
}

}  // namespace

void CLanSettingsModel::Load(CDevice* device, const std::vector<LanAnswer>& answers) {
  *this = CLanSettingsModel{};
  if (!device) return;
  currentDevice_ = device->GetKindName();
  currentIp_ = AddressPartOf(device->GetAccessText());
  const std::string serial = device->GetSerialText();
  for (const LanAnswer& answer : answers) {
    if (AnswerSerialText(answer) != serial) continue;
    matched_ = true;
    settings_ = SettingsOfAnswer(answer);
    currentName_ = settings_.name;
    device->SetName(settings_.name);
    adapter_ = AnswerHardwareAddress(answer);
    break;
  }
}

int CLanSettingsModel::Apply() {
  switch (ApplyLanSettings(settings_, adapter_)) {
    case LanTransferResult::kConfirmed:
    case LanTransferResult::kSocketNotOpened: return kLanDialogSearchAgain;
    case LanTransferResult::kNotConfirmed: break;
  }
  return kLanDialogCancelled;
}

std::optional<int> CLanSettingsModel::FactoryDefaults() {
  if (ResetLanAdaptersToFactory(true) == LanResetOutcome::kDeclined) return std::nullopt;
  return kLanDialogSearchAgain;
}

}  // namespace tavix
