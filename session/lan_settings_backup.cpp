// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/lan_settings_backup.h"

#include <algorithm>

#include "cable/kind_profiles.h"
#include "cable/version_text.h"
#include "core/hex_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_discovery.h"
#include "lan/lan_layout.h"
#include "lan/lan_settings_exchange.h"

namespace tavix {
namespace {

std::string OnOff(bool on) { return on ? "on" : "off"; }

// The name field as it stands in an answer.
std::vector<std::uint8_t> AnswerNameField(const LanAnswer& answer) {
  const auto begin = answer.begin() + static_cast<std::ptrdiff_t>(lan::answer::kName);
  return {begin, begin + static_cast<std::ptrdiff_t>(lan::answer::kNameSize)};
}

// The name field as a request fills it.
std::vector<std::uint8_t> RequestNameField(const std::string& name) {
  std::vector<std::uint8_t> field(lan::request::kNameSize, 0);
  std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
  return field;
}

// What a comparison looks at; the name as its bytes, since the adapter keeps bytes.
std::vector<SPageField> ComparedFields(bool dhcp, const std::vector<std::uint8_t>& nameField,
                                       const Ipv4Address& ip, const Ipv4Address& mask, const Ipv4Address& gateway) {
  std::vector<SPageField> fields = {{"name", HexText(nameField)}, {"dhcp", OnOff(dhcp)}};
  if (!dhcp) {
    fields.push_back({"ip", ToText(ip)});
    fields.push_back({"mask", ToText(mask)});
    fields.push_back({"gateway", ToText(gateway)});
  }
  return fields;
}

}  // namespace

std::optional<LanAnswer> AskLanAdapter(const MacAddress& adapter) {
  std::vector<LanAnswer> answers;
  if (!QueryLanAnswers(&answers)) return std::nullopt;
  for (const LanAnswer& answer : answers) {
    if (AnswerHardwareAddress(answer) == adapter) return answer;
  }
  return std::nullopt;
}

bool AskEveryLanAdapter(std::vector<LanAnswer>* answers) {
  std::vector<LanAnswer> all;
  answers->clear();
  if (!QueryLanAnswers(&all)) return false;
  for (const LanAnswer& answer : all) {
    const MacAddress mac = AnswerHardwareAddress(answer);
    const bool known = std::any_of(answers->begin(), answers->end(),
                                   [&mac](const LanAnswer& a) { return AnswerHardwareAddress(a) == mac; });
    if (!known) answers->push_back(answer);
  }
  return true;
}

BackupPart LanPartOfAnswer(const LanAnswer& answer) {
  BackupPart part;
  part.name = kLanPartName;
  part.bytes.assign(answer.begin(), answer.end());
  part.fields = {{"mac", ToText(AnswerHardwareAddress(answer))},
                 {"ip", ToText(AnswerIpAddress(answer))},
                 {"mask", ToText(AnswerSubnetMask(answer))},
                 {"gateway", ToText(AnswerGateway(answer))},
                 {"dhcp", OnOff(AnswerDhcpActive(answer))},
                 {"name", AnswerListName(answer)}};
  return part;
}

SettingsBackup LanBackupOfAnswer(const LanAnswer& answer, const std::string& command) {
  SettingsBackup backup;
  backup.kind = AnswerDeviceKind(answer);
  backup.kindName = LoadText(KindNameTextId(backup.kind));
  backup.serial = AnswerSerialText(answer);
  backup.version = FormatFirmwareVersion(AnswerVersion(answer));
  backup.port = "IP:" + ToText(AnswerIpAddress(answer));
  backup.command = command;
  backup.parts.push_back(LanPartOfAnswer(answer));
  return backup;
}

LanSettings StoredLanSettings(const LanAnswer& answer) {
  LanSettings settings;
  settings.ipAddress = AnswerIpAddress(answer);
  settings.subnetMask = AnswerSubnetMask(answer);
  settings.gateway = AnswerGateway(answer);
  settings.dhcp = AnswerDhcpActive(answer);
  std::vector<std::uint8_t> name = AnswerNameField(answer);
  while (!name.empty() && name.back() == 0) name.pop_back();
  settings.name.assign(name.begin(), name.end());
  return settings;
}

SReadBack ReadBackLanSettings(const MacAddress& adapter, const LanSettings& meant) {
  const std::optional<LanAnswer> answer = AskLanAdapter(adapter);
  if (!answer) return {};
  const std::vector<SPageField> wanted =
      ComparedFields(meant.dhcp, RequestNameField(meant.name), meant.ipAddress, meant.subnetMask, meant.gateway);
  const std::vector<SPageField> got =
      ComparedFields(AnswerDhcpActive(*answer), AnswerNameField(*answer), AnswerIpAddress(*answer),
                     AnswerSubnetMask(*answer), AnswerGateway(*answer));
  return {true, DifferingFields(wanted, got)};
}

SReadBack RestoreLanPart(const MacAddress& adapter, const BackupPart& part) {
  if (part.name != kLanPartName || part.bytes.size() != kLanAnswerSize) return {};
  const LanAnswer stored = StoreLanAnswer(part.bytes.data(), part.bytes.size());
  const LanSettings settings = StoredLanSettings(stored);
  if (TransferLanSettings(BuildSettingsRequest(settings, adapter)) == LanTransferResult::kSocketNotOpened) return {};
  // A request no answer confirmed may still have been taken in part: the read names it.
  return ReadBackLanSettings(adapter, settings);
}

std::string WriteLanBackups(const std::vector<LanAnswer>& answers, const std::string& command,
                            std::vector<std::string>* paths) {
  if (answers.empty()) return {};
  const std::string folder = DefaultBackupFolder();
  if (folder.empty()) return LoadText(text_ids::kBackupNoFolder);
  const CBackupStore store(folder);
  for (const LanAnswer& answer : answers) {
    SettingsBackup backup = LanBackupOfAnswer(answer, command);
    std::string path;
    std::string error;
    if (!store.Write(backup, &path, &error)) return error;
    paths->push_back(path);
  }
  return {};
}

}  // namespace tavix
