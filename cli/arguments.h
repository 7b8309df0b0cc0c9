// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of tavix-cli: global options (anywhere on the line), one command
// and the options of that command.
#include <optional>
#include <string>
#include <vector>

#include "cable/update_mode.h"
#include "transport/ipv4.h"

namespace tavix::cli {

// kLan stands for "lan" before its subcommand is read.
enum class Command {
  kNone, kPorts, kSearch, kIdentify, kUpdate, kHistory, kLan, kLanSet, kLanFactoryReset, kLog, kEmergency,
  // The service commands; kBus and kTuning stand for "bus" and "tuning" before get or set.
  kFactoryDefaults, kErrors, kBus, kBusGet, kBusSet, kTuning, kTuningGet, kTuningSet, kRestart, kPpiBootOff, kWrenOff,
  // The parameter pages; kParams stands for "params" before get or set.
  kParams, kParamsGet, kParamsSet,
  // kModem stands for "modem" before its query.
  kModem, kModemInfo, kModemSignal, kModemOperator, kModemSmsc, kModemNetworks,
  // kServicePassword stands for "service-password" before set.
  kServicePassword, kServicePasswordSet,
  // The settings backups; kBackup stands for "backup" before its subcommand.
  kBackup, kBackupList, kBackupShow, kBackupRestore, kBackupPrune,
};

struct CliOptions {
  // Global.
  std::optional<std::string> language;  // "de" or "en"
  std::optional<std::string> configPath;
  std::optional<std::string> firmwareDir;
  bool json = false;
  bool updateAll = false;  // -UPD
  bool help = false;
  bool version = false;  // --version, -V
  std::optional<std::string> tracePath;  // --trace: every byte exchanged goes there

  Command command = Command::kNone;
  std::string commandName;

  // search, update --all
  bool serial = false;
  bool usb = false;
  bool lan = false;
  // identify, update, history; log filters by it
  std::optional<std::string> port;
  // update --all: every device of one search with newer firmware; --dry-run shows the plan
  bool all = false;
  bool dryRun = false;
  // update --all: at most this many devices written at once; 0: no bound
  std::size_t jobs = 0;
  bool jobsGiven = false;
  // emergency: only start the adapter's main program; how long to listen for an adapter
  bool startOnly = false;
  int waitSeconds = 30;
  // update; yes also for lan factory-reset and emergency
  UpdateMode mode = kUpdatePlain;
  std::optional<int> kind;  // the kind of a device in a loader that the journal does not know
  // update: the user power-cycles the cable and the update starts from its boot loader
  bool recover = false;
  bool yes = false;
  std::optional<std::string> passwordFile;  // update --mode 5, service-password set
  // lan set: the adapter, and the fields that change
  std::optional<MacAddress> mac;
  std::optional<Ipv4Address> ipAddress;
  std::optional<Ipv4Address> subnetMask;
  std::optional<Ipv4Address> gateway;
  std::optional<bool> dhcp;
  std::optional<std::string> adapterName;
  // bus set, tuning set, params set: the KEY=VALUE words, checked by the command;
  // params get: the page names
  std::vector<std::string> settings;
  // params get: the password fields too
  bool showSecrets = false;
  // params set: the pages and values as a JSON file
  std::optional<std::string> settingsFile;
  // The commands that write or erase a device's settings: go on without a backup
  bool noBackup = false;
  // backup restore: a backup of another kind or serial number too
  bool force = false;
  // backup prune: how many of each device's backups stay
  int keep = 20;
};

// A usage error: the text id of its message and the argument it names, if any.
struct UsageError {
  int textId = 0;
  std::string argument;
};

struct ParsedArguments {
  CliOptions options;
  std::optional<UsageError> error;
};

// args: the arguments after the program name. --help wins over every usage error of
// the options after it, so "COMMAND --help" always shows the command's help.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

}  // namespace tavix::cli
