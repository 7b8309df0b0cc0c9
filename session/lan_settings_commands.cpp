// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/lan_settings_commands.h"

#include <algorithm>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "core/ui.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "lan/lan_discovery.h"
#include "session/lan_settings_backup.h"

namespace tavix {

LanTransferResult ApplyLanSettings(const LanSettings& settings, const MacAddress& adapter, SReadBack* readBack) {
  LanTransferResult result;
  SReadBack back;
  {
    CWaitCursorScope wait;
    result = TransferLanSettings(BuildSettingsRequest(settings, adapter));
    // Some answer with the new values confirms the request, whoever sent it; the read
    // asks this adapter, wherever its new address put it.
    if (result != LanTransferResult::kSocketNotOpened) back = ReadBackLanSettings(adapter, settings);
  }
  if (readBack) *readBack = back;
  if (result == LanTransferResult::kConfirmed && !back.Same()) result = LanTransferResult::kNotConfirmed;
  switch (result) {
    case LanTransferResult::kConfirmed:
      TheApp().MessageBoxId(text_ids::kLanSettingsConfirmed, MsgButtons::kOk, MsgIcon::kInformation);
      break;
    case LanTransferResult::kNotConfirmed: {
      TheApp().MessageBoxId(text_ids::kLanSettingsNotConfirmed);
      // The program's own message stays as it is; what the read found comes after it.
      const std::string problem = LanReadBackProblem(adapter, back);
      if (!problem.empty()) TheApp().MessageBox(problem);
      break;
    }
    case LanTransferResult::kSocketNotOpened:
      TheApp().MessageBoxId(text_ids::kLanSocketError);
      break;
  }
  return result;
}

std::string LanReadBackProblem(const MacAddress& adapter, const SReadBack& readBack) {
  const std::string mac = ToText(adapter);
  if (!readBack.read) return FormatText(LoadText(text_ids::kLanReadBackUnread), mac.c_str());
  if (readBack.differ.empty()) return {};
  return FormatText(LoadText(text_ids::kLanReadBackDiffers), mac.c_str(), JoinNames(readBack.differ).c_str());
}

LanSettings SettingsOfAnswer(const LanAnswer& answer) {
  LanSettings settings;
  settings.ipAddress = AnswerIpAddress(answer);
  settings.subnetMask = AnswerSubnetMask(answer);
  settings.gateway = AnswerGateway(answer);
  settings.dhcp = AnswerDhcpActive(answer);
  settings.name = AnswerSettingsName(answer);
  return settings;
}

namespace {

LanSetOutcome Refused(const LanAddressProblem& problem, LanAddressProblem* refused) {
  // The pointer may be null, as it is by default; the caller then learns only that the change was
  // refused.
  if (refused) *refused = problem;
  return LanSetOutcome::kRefused;
}

}  // namespace

LanSetOutcome SetLanAdapterSettings(const MacAddress& adapter, const LanSettingsChange& change,
                                    LanAddressProblem* refused, std::vector<Ipv4Address>* sharers,
                                    const LanBackupStep& backUp, SReadBack* readBack) {
  if (LanAddressProblem problem = CheckLanAddresses(change.ipAddress, change.subnetMask, change.gateway)) {
    return Refused(problem, refused);
  }
  std::vector<LanAnswer> answers;
  // Without the question nobody can have answered: that is the socket's failure.
  if (!QueryLanAnswers(&answers)) {
    TheApp().MessageBoxId(text_ids::kLanSocketError);
    return LanSetOutcome::kSocketError;
  }
  std::optional<LanSettings> current;
  std::optional<LanAnswer> currentAnswer;
  std::vector<Ipv4Address> holders;  // one adapter may answer more than once
  for (const LanAnswer& answer : answers) {
    if (AnswerHardwareAddress(answer) != adapter) continue;
    if (!current) {
      current = SettingsOfAnswer(answer);
      currentAnswer = answer;
    }
    const Ipv4Address at = AnswerIpAddress(answer);
    if (std::find(holders.begin(), holders.end(), at) == holders.end()) holders.push_back(at);
  }
  if (holders.size() > 1) {
    if (sharers) *sharers = holders;
    return LanSetOutcome::kAddressShared;
  }
  if (!current && !change.Complete()) {
    TheApp().MessageBoxId(text_ids::kLanSettingsNotConfirmed);
    return LanSetOutcome::kAdapterNotFound;
  }
  LanSettings settings = current.value_or(LanSettings{});
  if (change.ipAddress) settings.ipAddress = *change.ipAddress;
  if (change.subnetMask) settings.subnetMask = *change.subnetMask;
  if (change.gateway) settings.gateway = *change.gateway;
  if (change.dhcp) settings.dhcp = *change.dhcp;
  if (change.name) settings.name = *change.name;
  // With DHCP on the adapter does not use the addresses; with it off, an address the
  // change keeps must still fit the ones it gives.
  if (change.ChangesAddresses() && !settings.dhcp) {
    if (LanAddressProblem problem = CheckLanAddresses(settings.ipAddress, settings.subnetMask, settings.gateway)) {
      return Refused(problem, refused);
    }
  }
  if (backUp && !backUp(currentAnswer ? &*currentAnswer : nullptr)) return LanSetOutcome::kNoBackup;
  switch (ApplyLanSettings(settings, adapter, readBack)) {
    case LanTransferResult::kConfirmed: return LanSetOutcome::kConfirmed;
    case LanTransferResult::kNotConfirmed: return LanSetOutcome::kNotConfirmed;
    case LanTransferResult::kSocketNotOpened: break;
  }
  return LanSetOutcome::kSocketError;
}

LanResetOutcome ResetLanAdaptersToFactory(bool askFirst, const std::function<bool()>& backUp) {
  if (askFirst) {
    if (TheApp().MessageBoxId(text_ids::kLanResetQuestion, MsgButtons::kYesNo, MsgIcon::kQuestion) !=
        MsgResult::kYes) {
      return LanResetOutcome::kDeclined;
    }
    // The second question asks whether to cancel: only No goes on.
    if (TheApp().MessageBoxId(text_ids::kLanResetCancelQuestion, MsgButtons::kYesNo, MsgIcon::kQuestion) !=
        MsgResult::kNo) {
      return LanResetOutcome::kDeclined;
    }
  }
  if (backUp && !backUp()) return LanResetOutcome::kNoBackup;
  int error = 0;
  switch (SendFactoryResetRequest(&error)) {
    case LanResetSendResult::kSent:
      TheApp().MessageBoxId(text_ids::kLanResetSent, MsgButtons::kOk, MsgIcon::kInformation);
      return LanResetOutcome::kSent;
    case LanResetSendResult::kSendFailed:
      TheApp().MessageBox(FormatText(LoadText(text_ids::kLanSendError), static_cast<unsigned>(error)));
      return LanResetOutcome::kSendFailed;
    case LanResetSendResult::kSocketNotOpened: break;
  }
  TheApp().MessageBoxId(text_ids::kLanSocketError);
  return LanResetOutcome::kSocketError;
}

}  // namespace tavix
