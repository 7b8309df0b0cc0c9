// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <set>
#include <string_view>

#include "cli/address_text.h"
#include "cli/command_table.h"
#include "core/command_line.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

// The start of the line, "lan", "bus", "tuning", "params" and "modem": the next word
// names the command.
bool HasSubcommands(Command c) {
  for (const CommandWord& word : CommandWordTable()) {
    if (word.parent == c) return true;
  }
  return false;
}

bool TakesSettings(Command c) { return c == Command::kBusSet || c == Command::kTuningSet || c == Command::kParamsSet; }
// Commands whose other words are optional: the page names of params get.
// backup show and backup restore: the backup file.
bool TakesBackupFile(Command c) { return c == Command::kBackupShow || c == Command::kBackupRestore; }
bool TakesWords(Command c) { return TakesSettings(c) || c == Command::kParamsGet || TakesBackupFile(c); }
// The commands that write or erase a device's settings and back them up first.
bool BacksUp(Command c) {
  return c == Command::kUpdate || c == Command::kFactoryDefaults || c == Command::kWrenOff || c == Command::kBusSet ||
         c == Command::kTuningSet || c == Command::kParamsSet || c == Command::kBackupRestore ||
         c == Command::kLanSet || c == Command::kLanFactoryReset;
}
bool HasGetOrSet(Command c) { return c == Command::kBus || c == Command::kTuning || c == Command::kParams; }
constexpr int kMostBackupsKept = 100000;
bool IsModemQuery(Command c) {
  return c == Command::kModemInfo || c == Command::kModemSignal || c == Command::kModemOperator ||
         c == Command::kModemSmsc || c == Command::kModemNetworks;
}
bool IsServiceCommand(Command c) {
  return c == Command::kFactoryDefaults || c == Command::kErrors || c == Command::kBusGet || c == Command::kBusSet ||
         c == Command::kTuningGet || c == Command::kTuningSet || c == Command::kRestart ||
         c == Command::kPpiBootOff || c == Command::kWrenOff || c == Command::kParamsGet || c == Command::kParamsSet ||
         IsModemQuery(c);
}

// The name field of an adapter holds 16 bytes; other bytes than printable ASCII would
// reach the adapter as they are and show differently on every PC.
constexpr std::size_t kMaxAdapterNameLength = 16;
// An empty name passes.
bool IsAdapterName(const std::string& name) {
  if (name.size() > kMaxAdapterNameLength) return false;
  for (char c : name) {
    // Bytes above 0x7F are refused whether char is signed or not: as negative values they fall
    // below 0x20, otherwise they exceed 0x7E.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// "modem --port P" without its query is told what is missing, not that --port is unknown.
bool TakesPort(Command c) {
  return c == Command::kIdentify || c == Command::kUpdate || c == Command::kHistory || IsServiceCommand(c) ||
         c == Command::kModem || c == Command::kBackupRestore;
}

class CParser {
 public:
  explicit CParser(const std::vector<std::string>& args) : args_(args) {}

  ParsedArguments Run() {
    for (i_ = 0; i_ < args_.size(); ++i_) {
      SplitValue(args_[i_]);
      if (name_ == "--help" || name_ == "-h") {
        out_.options.help = true;
        continue;
      }
      if (name_ == "--version" || name_ == "-V") {
        out_.options.version = true;
        continue;
      }
      if (out_.options.help && out_.options.command != Command::kNone) continue;
      // A second value would win silently: a pasted --port twice updates the wrong device.
      const bool repeated = name_.starts_with('-') && !seenOptions_.insert(name_).second;
      const CliOptions before = repeated ? out_.options : CliOptions{};
      if (TakeGlobal() || TakeCommandOption()) {
        if (repeated) {
          out_.options = before;  // the refusal is told in the language first asked for
          Fail(text_ids::kRepeatedOption, name_);
        }
      } else {
        TakeCommandOrFail();
      }
    }
    if (out_.options.help || out_.options.version) {
      out_.error.reset();
      return out_;
    }
    if (!out_.error) CheckComplete();
    return out_;
  }

 private:
  // "--name=value" is taken like "--name value".
  void SplitValue(const std::string& arg) {
    // Without this reset an option would take over the inline value of the word before it.
    inlineValue_.reset();
    name_ = arg;
    if (arg.rfind("--", 0) == 0) {
      // The split is at the first '=', so "--config=a=b" gives the value "a=b". Words such as
      // KEY=VALUE do not begin with "--" and stay whole.
      std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        name_ = arg.substr(0, eq);
        inlineValue_ = arg.substr(eq + 1);
      }
    }
  }

  void Fail(int textId, const std::string& argument) {
    // Later errors are often consequences of the first, so they must not replace it.
    if (!out_.error) out_.error = UsageError{textId, argument};
  }

  // The option's value: the inline one, even if empty, or else the next word, which is used up. At
  // the end of the line the error is recorded here, so callers only skip their assignment.
  std::optional<std::string> Value() {
    if (inlineValue_) return inlineValue_;
    if (i_ + 1 < args_.size()) return args_[++i_];
    Fail(text_ids::kOptionNeedsValue, name_);
    return std::nullopt;
  }

  // Returns true when the option is known, even if its value was bad. Otherwise the word would be
  // tried again as a command's option and then as an unknown one.
  bool TakeGlobal() {
    CliOptions& o = out_.options;
    if (name_ == "--json") {
      o.json = true;
    } else if (name_ == options::kUpdateAll) {
      o.updateAll = true;
    } else if (name_ == "--lang") {
      if (auto v = Value()) {
        if (*v == "de" || *v == "en") {
          o.language = *v;
        } else {
          Fail(text_ids::kBadLanguage, *v);
        }
      }
    } else if (name_ == "--config") {
      if (auto v = Value()) o.configPath = *v;
    } else if (name_ == "--firmware-dir") {
      if (auto v = Value()) o.firmwareDir = *v;
    } else if (name_ == "--trace") {
      if (auto v = Value()) o.tracePath = *v;
    } else {
      return false;
    }
    return true;
  }

  bool TakeCommandOption() {
    CliOptions& o = out_.options;
    const Command c = o.command;
    if ((c == Command::kSearch || c == Command::kUpdate) &&
        (name_ == "--serial" || name_ == "--usb" || name_ == "--lan")) {
      (name_ == "--serial" ? o.serial : name_ == "--usb" ? o.usb : o.lan) = true;
    } else if (c == Command::kUpdate && name_ == "--recover") {
      o.recover = true;
    } else if (c == Command::kUpdate && (name_ == "--all" || name_ == "--dry-run")) {
      (name_ == "--all" ? o.all : o.dryRun) = true;
    } else if (c == Command::kUpdate && name_ == "--jobs") {
      if (auto v = Value()) TakeJobs(*v);
    } else if ((TakesPort(c) || c == Command::kLog || c == Command::kBackupList) && name_ == "--port") {
      if (auto v = Value()) o.port = *v;
    } else if (c == Command::kUpdate && name_ == "--mode") {
      if (auto v = Value()) {
        if (*v == "3" || *v == "4" || *v == "5") {
          o.mode = static_cast<UpdateMode>((*v)[0] - '0');
        } else {
          Fail(text_ids::kBadMode, *v);
        }
      }
    } else if (c == Command::kUpdate && name_ == "--kind") {
      if (auto v = Value()) {
        if (v->size() == 1 && (*v)[0] >= '1' && (*v)[0] <= '8') {
          o.kind = (*v)[0] - '0';
        } else {
          Fail(text_ids::kBadKind, *v);
        }
      }
    } else if (c == Command::kLanSet && TakeLanSetOption()) {
    } else if ((c == Command::kUpdate || c == Command::kLanFactoryReset || c == Command::kEmergency ||
                c == Command::kFactoryDefaults || c == Command::kWrenOff) &&
               name_ == "--yes") {
      o.yes = true;
    } else if (c == Command::kEmergency && name_ == "--start-only") {
      o.startOnly = true;
    } else if (c == Command::kEmergency && name_ == "--wait") {
      if (auto v = Value()) TakeWait(*v);
    } else if (c == Command::kParamsGet && name_ == "--show-secrets") {
      o.showSecrets = true;
    } else if (c == Command::kParamsSet && name_ == "--file") {
      if (auto v = Value()) o.settingsFile = *v;
    } else if (BacksUp(c) && name_ == "--no-backup") {
      o.noBackup = true;
    } else if (c == Command::kBackupRestore && name_ == "--force") {
      o.force = true;
    } else if (c == Command::kBackupPrune && name_ == "--keep") {
      if (auto v = Value()) TakeKeep(*v);
    } else if ((c == Command::kUpdate || c == Command::kServicePasswordSet) && name_ == "--password-file") {
      if (auto v = Value()) o.passwordFile = *v;
    } else {
      return false;
    }
    return true;
  }

  // A count of backups, 1 or more, written plainly.
  void TakeKeep(const std::string& text) {
    bool ok = !text.empty() && text.size() <= 6 && text[0] != '0';
    int count = 0;
    for (char ch : text) {
      ok = ok && ch >= '0' && ch <= '9';
      if (ok) count = count * 10 + (ch - '0');
    }
    if (ok && count >= 1 && count <= kMostBackupsKept) {
      out_.options.keep = count;
    } else {
      Fail(text_ids::kBadBackupKeep, text);
    }
  }

  // A count of devices at once, 1 or more, written plainly.
  void TakeJobs(const std::string& text) {
    constexpr std::size_t kMostJobs = 9999;
    std::size_t jobs = 0;
    bool ok = !text.empty() && text.size() <= 4 && text[0] != '0';
    for (char ch : text) {
      ok = ok && ch >= '0' && ch <= '9';
      if (ok) jobs = jobs * 10 + static_cast<std::size_t>(ch - '0');
    }
    out_.options.jobsGiven = true;
    if (ok && jobs >= 1 && jobs <= kMostJobs) {
      out_.options.jobs = jobs;
    } else {
      Fail(text_ids::kBadJobs, text);
    }
  }

  // Whole seconds, 1 to an hour, written plainly.
  void TakeWait(const std::string& text) {
    constexpr int kLongestWait = 3600;
    int seconds = 0;
    // The limit of four characters keeps the sum at 9999 or less, so it cannot overflow. Refusing
    // a first '0' rules out both "0" and "030".
    bool ok = !text.empty() && text.size() <= 4 && text[0] != '0';
    for (char ch : text) {
      // Once false, ok stays false, and no further character is added to seconds.
      ok = ok && ch >= '0' && ch <= '9';
      if (ok) seconds = seconds * 10 + (ch - '0');
    }
    if (ok && seconds >= 1 && seconds <= kLongestWait) {
      out_.options.waitSeconds = seconds;
    } else {
      Fail(text_ids::kBadWait, text);
    }
  }

  // The options of lan set; false when name_ is none of them.
  bool TakeLanSetOption() {
    CliOptions& o = out_.options;
    // Each name is paired with a pointer to its field in the options, so the three addresses share
    // one way of parsing and reporting.
    struct AddressOption {
      const char* name;
      std::optional<Ipv4Address>* field;
    } const addresses[] = {{"--ip", &o.ipAddress}, {"--mask", &o.subnetMask}, {"--gateway", &o.gateway}};
    for (const AddressOption& a : addresses) {
      if (name_ != a.name) continue;
      if (auto v = Value()) {
        *a.field = ParseIpv4Text(*v);
        if (!*a.field) Fail(IsIpv4WithLeadingZero(*v) ? text_ids::kIpv4LeadingZero : text_ids::kBadIpv4, *v);
      }
      return true;
    }
    if (name_ == "--mac") {
      if (auto v = Value()) {
        // A bad address leaves the field empty, but the error recorded next keeps CheckComplete
        // from also reporting it as missing.
        o.mac = ParseMacText(*v);
        if (!o.mac) Fail(text_ids::kBadMac, *v);
      }
    } else if (name_ == "--dhcp") {
      if (auto v = Value()) {
        if (*v == "on" || *v == "off") {
          // The field is an optional bool, so "off" still counts as given when CheckComplete looks
          // for something to set.
          o.dhcp = *v == "on";
        } else {
          Fail(text_ids::kBadDhcp, *v);
        }
      }
    } else if (name_ == "--name") {
      if (auto v = Value()) {
        if (IsAdapterName(*v)) {
          o.adapterName = *v;
        } else {
          Fail(text_ids::kBadAdapterName, *v);
        }
      }
    } else {
      return false;
    }
    return true;
  }

  // A command, or the word after "lan", "bus", ... that names what it does.
  void TakeCommandWord(const std::string& arg) {
    CliOptions& o = out_.options;
    for (const CommandWord& c : CommandWordTable()) {
      if (c.parent != o.command || arg != c.name) continue;
      o.commandName = o.command == Command::kNone ? std::string(c.name) : o.commandName + " " + std::string(c.name);
      o.command = c.command;
      return;
    }
    Fail(text_ids::kUnknownCommand, o.command == Command::kNone ? arg : o.commandName + " " + arg);
  }

  void TakeCommandOrFail() {
    const std::string& arg = args_[i_];
    if (!arg.empty() && arg[0] == '-') {
      Fail(text_ids::kUnknownOption, name_);
      return;
    }
    if (TakesWords(out_.options.command)) {
      out_.options.settings.push_back(arg);
      return;
    }
    if (!HasSubcommands(out_.options.command)) {
      Fail(text_ids::kUnexpectedArgument, arg);
      return;
    }
    TakeCommandWord(arg);
  }

  void CheckComplete() {
    const CliOptions& o = out_.options;
    if (o.command == Command::kNone) {
      Fail(text_ids::kNoCommand, {});
    } else if (o.command == Command::kLan) {
      Fail(text_ids::kLanNeedsCommand, {});
    } else if (HasGetOrSet(o.command)) {
      Fail(text_ids::kServiceNeedsGetOrSet, o.commandName);
    } else if (o.command == Command::kParamsSet && o.settingsFile && !o.settings.empty()) {
      Fail(text_ids::kParamsFileAndSettings, {});
    } else if (o.command == Command::kParamsSet && o.settingsFile) {
      if (!o.port) Fail(text_ids::kPortMissing, o.commandName);
    } else if (o.command == Command::kModem) {
      Fail(text_ids::kModemNeedsQuery, o.commandName);
    } else if (o.command == Command::kBackup) {
      Fail(text_ids::kBackupNeedsCommand, o.commandName);
    } else if (o.command == Command::kBackupShow && o.settings.size() != 1) {
      Fail(o.settings.empty() ? text_ids::kBackupFileMissing : text_ids::kUnexpectedArgument,
           o.settings.empty() ? o.commandName : o.settings[1]);
    } else if (o.command == Command::kBackupRestore && o.settings.size() > 1) {
      Fail(text_ids::kUnexpectedArgument, o.settings[1]);
    } else if (o.command == Command::kServicePassword) {
      Fail(text_ids::kServicePasswordNeedsSet, o.commandName);
    } else if (TakesSettings(o.command) && o.settings.empty()) {
      Fail(text_ids::kSettingsMissing, o.commandName);
    } else if (TakesSettings(o.command) && RepeatedKey()) {
      Fail(text_ids::kRepeatedKey, *RepeatedKey());
    } else if (o.command == Command::kLanSet && !o.mac) {
      Fail(text_ids::kMacMissing, {});
    } else if (o.command == Command::kLanSet && !o.ipAddress && !o.subnetMask && !o.gateway && !o.dhcp &&
               !o.adapterName) {
      Fail(text_ids::kNothingToSet, {});
    } else if (o.command == Command::kUpdate && (o.all || o.dryRun || o.jobsGiven || o.serial || o.usb || o.lan)) {
      CheckFleetUpdate();
    } else if (TakesPort(o.command) && !o.port) {
      Fail(text_ids::kPortMissing, o.commandName);
    } else if (o.passwordFile && o.command == Command::kUpdate && o.mode != kUpdateBootstrap) {
      Fail(text_ids::kPasswordFileWithoutBootstrap, {});
    }
  }

  // The first KEY of the KEY=VALUE words that comes twice.
  std::optional<std::string> RepeatedKey() const {
    std::set<std::string> keys;
    for (const std::string& word : out_.options.settings) {
      const std::string key = word.substr(0, word.find('='));
      if (!keys.insert(key).second) return key;
    }
    return std::nullopt;
  }

  // update --all: no port, a mode of 3 or 4, and the options of --all only with it.
  void CheckFleetUpdate() {
    const CliOptions& o = out_.options;
    if (!o.all) {
      Fail(text_ids::kFleetOptionWithoutAll, o.dryRun      ? "--dry-run"
                                             : o.jobsGiven ? "--jobs"
                                             : o.serial    ? "--serial"
                                             : o.usb       ? "--usb"
                                                           : "--lan");
    } else if (o.port) {
      Fail(text_ids::kFleetWithPort, {});
    } else if (o.mode != kUpdatePlain && o.mode != kUpdateFactoryDefaults) {
      Fail(text_ids::kFleetBadMode, std::to_string(o.mode));
    } else if (o.kind || o.passwordFile || o.recover) {
      Fail(text_ids::kFleetOptionNotWithAll, o.kind ? "--kind" : o.recover ? "--recover" : "--password-file");
    }
  }

  const std::vector<std::string>& args_;
  std::size_t i_ = 0;
  std::string name_;
  std::optional<std::string> inlineValue_;
  std::set<std::string> seenOptions_;
  ParsedArguments out_;
};

}  // namespace

// Each call needs a new parser, because out_ is not cleared between runs.
ParsedArguments ParseArguments(const std::vector<std::string>& args) { return CParser(args).Run(); }

}  // namespace tavix::cli
