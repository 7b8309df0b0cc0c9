// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_table.h"

#include <array>

#include "core/command_line.h"

namespace tavix::cli {
namespace {

using V = OptionValue;

constexpr std::array kGlobalOptions{
    OptionWord{"--lang", V::kChoice, "de en"},
    OptionWord{"--config", V::kFile, {}},
    OptionWord{"--firmware-dir", V::kDirectory, {}},
    OptionWord{"--json", V::kNone, {}},
    OptionWord{options::kUpdateAll, V::kNone, {}},
    OptionWord{"--trace", V::kFile, {}},
    OptionWord{"--help", V::kNone, {}},
    OptionWord{"-h", V::kNone, {}},
    OptionWord{"--version", V::kNone, {}},
    OptionWord{"-V", V::kNone, {}},
};

constexpr std::array kCommandOptions{
    OptionWord{"--serial", V::kNone, {}},
    OptionWord{"--usb", V::kNone, {}},
    OptionWord{"--lan", V::kNone, {}},
    OptionWord{"--all", V::kNone, {}},
    OptionWord{"--dry-run", V::kNone, {}},
    OptionWord{"--jobs", V::kText, {}},
    OptionWord{"--port", V::kPort, {}},
    OptionWord{"--mode", V::kChoice, "3 4 5"},
    OptionWord{"--kind", V::kChoice, "1 2 3 4 5 6 7 8"},
    OptionWord{"--yes", V::kNone, {}},
    OptionWord{"--recover", V::kNone, {}},
    OptionWord{"--password-file", V::kFile, {}},
    OptionWord{"--start-only", V::kNone, {}},
    OptionWord{"--wait", V::kText, {}},
    OptionWord{"--mac", V::kText, {}},
    OptionWord{"--ip", V::kText, {}},
    OptionWord{"--mask", V::kText, {}},
    OptionWord{"--gateway", V::kText, {}},
    OptionWord{"--dhcp", V::kChoice, "on off"},
    OptionWord{"--name", V::kText, {}},
    OptionWord{"--show-secrets", V::kNone, {}},
    OptionWord{"--file", V::kFile, {}},
    OptionWord{"--no-backup", V::kNone, {}},
    OptionWord{"--force", V::kNone, {}},
    OptionWord{"--keep", V::kText, {}},
};

constexpr std::span<const std::string_view> kNone;
constexpr std::string_view kSearchOptions[] = {"--serial", "--usb", "--lan"};
constexpr std::string_view kUpdateOptions[] = {"--port", "--mode", "--kind", "--recover", "--yes", "--password-file",
                                  "--all", "--dry-run", "--jobs", "--serial", "--usb", "--lan", "--no-backup"};
constexpr std::string_view kPortOnly[] = {"--port"};
constexpr std::string_view kErasingOptions[] = {"--port", "--yes", "--no-backup"};
constexpr std::string_view kSettingsWriteOptions[] = {"--port", "--no-backup"};
constexpr std::string_view kBackupRestoreOptions[] = {"--port", "--force", "--no-backup"};
constexpr std::string_view kBackupPruneOptions[] = {"--keep"};
constexpr std::string_view kLanSetOptions[] = {"--mac", "--ip", "--mask", "--gateway", "--dhcp", "--name", "--no-backup"};
constexpr std::string_view kLanResetOptions[] = {"--yes", "--no-backup"};
constexpr std::string_view kEmergencyOptions[] = {"--start-only", "--yes", "--wait"};
constexpr std::string_view kParamsGetOptions[] = {"--port", "--show-secrets"};
constexpr std::string_view kParamsSetOptions[] = {"--port", "--file", "--no-backup"};
constexpr std::string_view kPasswordFileOnly[] = {"--password-file"};

using C = Command;
using W = CommandWords;
const CommandWord kCommandWords[] = {
    {"ports", C::kPorts, C::kNone, kNone},
    {"search", C::kSearch, C::kNone, kSearchOptions},
    {"identify", C::kIdentify, C::kNone, kPortOnly},
    {"update", C::kUpdate, C::kNone, kUpdateOptions},
    {"history", C::kHistory, C::kNone, kPortOnly},
    {"lan", C::kLan, C::kNone, kNone},
    {"log", C::kLog, C::kNone, kPortOnly},
    {"emergency", C::kEmergency, C::kNone, kEmergencyOptions},
    {"factory-defaults", C::kFactoryDefaults, C::kNone, kErasingOptions},
    {"errors", C::kErrors, C::kNone, kPortOnly},
    {"bus", C::kBus, C::kNone, kNone},
    {"tuning", C::kTuning, C::kNone, kNone},
    {"restart", C::kRestart, C::kNone, kPortOnly},
    {"ppi-boot-off", C::kPpiBootOff, C::kNone, kPortOnly},
    {"modem", C::kModem, C::kNone, kPortOnly},
    {"wren-off", C::kWrenOff, C::kNone, kErasingOptions},
    {"params", C::kParams, C::kNone, kNone},
    {"service-password", C::kServicePassword, C::kNone, kNone},
    {"backup", C::kBackup, C::kNone, kNone},

    {"set", C::kLanSet, C::kLan, kLanSetOptions},
    {"factory-reset", C::kLanFactoryReset, C::kLan, kLanResetOptions},
    {"get", C::kBusGet, C::kBus, kPortOnly},
    {"set", C::kBusSet, C::kBus, kSettingsWriteOptions, W::kSettings},
    {"get", C::kTuningGet, C::kTuning, kPortOnly},
    {"set", C::kTuningSet, C::kTuning, kSettingsWriteOptions, W::kSettings},
    {"get", C::kParamsGet, C::kParams, kParamsGetOptions, W::kPageNames},
    {"set", C::kParamsSet, C::kParams, kParamsSetOptions, W::kPageFields},
    {"info", C::kModemInfo, C::kModem, kPortOnly},
    {"signal", C::kModemSignal, C::kModem, kPortOnly},
    {"operator", C::kModemOperator, C::kModem, kPortOnly},
    {"smsc", C::kModemSmsc, C::kModem, kPortOnly},
    {"networks", C::kModemNetworks, C::kModem, kPortOnly},
    {"set", C::kServicePasswordSet, C::kServicePassword, kPasswordFileOnly},
    {"list", C::kBackupList, C::kBackup, kPortOnly},
    {"show", C::kBackupShow, C::kBackup, kNone},
    {"restore", C::kBackupRestore, C::kBackup, kBackupRestoreOptions},
    {"prune", C::kBackupPrune, C::kBackup, kBackupPruneOptions},
};

}  // namespace

std::span<const OptionWord> GlobalOptions() { return kGlobalOptions; }
std::span<const OptionWord> CommandOptions() { return kCommandOptions; }
std::span<const CommandWord> CommandWordTable() { return kCommandWords; }

const CommandWord* FindCommandWord(Command command) {
  for (const CommandWord& word : kCommandWords) {
    if (word.command == command) return &word;
  }
  return nullptr;
}

const OptionWord* FindOptionWord(std::string_view name) {
  for (std::span<const OptionWord> table : {GlobalOptions(), CommandOptions()}) {
    for (const OptionWord& option : table) {
      if (option.name == name) return &option;
    }
  }
  return nullptr;
}

}  // namespace tavix::cli
