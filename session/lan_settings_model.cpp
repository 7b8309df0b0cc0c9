// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/lan_settings_model.h"

#include "cable/device.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "session/settings_safeguard.h"

namespace tavix {
namespace {

// What the backups name as the command that was about to change the settings.
constexpr char kLanSettingsCommand[] = "lan settings";
constexpr char kLanResetCommand[] = "lan factory reset";

// The access text without its leading "IP:"; empty for a device without an address.
std::string AddressPartOf(const std::string& accessText) {
  const std::string prefix = "IP:";
  // A text shorter than the prefix compares unequal too, so "IP" or an empty text gives an empty
  // result.
  if (accessText.compare(0, prefix.size(), prefix) != 0) return {};
  return accessText.substr(prefix.size());
}

}  // namespace

void CLanSettingsModel::Load(CDevice* device, const std::vector<LanAnswer>& answers) {
  *this = CLanSettingsModel{};
  // The model has already been reset, so a null device leaves no values from an earlier Load.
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
  // Without an answer of this adapter the request names nobody's hardware address: no
  // adapter takes it, so there is nothing to keep.
  if (matched_ && BackUpLanSettings(adapter_, currentDevice_, kLanSettingsCommand) == BackupStep::kStop) {
    return kLanDialogCancelled;
  }
  switch (ApplyLanSettings(settings_, adapter_)) {
    case LanTransferResult::kConfirmed:
    case LanTransferResult::kSocketNotOpened: return kLanDialogSearchAgain;
    case LanTransferResult::kNotConfirmed: break;
  }
  return kLanDialogCancelled;
}

std::optional<int> CLanSettingsModel::FactoryDefaults() {
  const std::string subject = LoadText(text_ids::kLanAnsweringAdapters);
  auto backUp = [&subject] { return BackUpLanSettings(std::nullopt, subject, kLanResetCommand) != BackupStep::kStop; };
  switch (ResetLanAdaptersToFactory(true, backUp)) {
    // Nothing went out: the dialog stays open, as after a No.
    case LanResetOutcome::kDeclined:
    case LanResetOutcome::kNoBackup: return std::nullopt;
    case LanResetOutcome::kSent:
    case LanResetOutcome::kSendFailed:
    case LanResetOutcome::kSocketError: break;
  }
  return kLanDialogSearchAgain;
}

}  // namespace tavix
