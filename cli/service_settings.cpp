// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/service_settings.h"

#include <array>
#include <cctype>
#include <charconv>

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

// The index in this array is the stored bootSetting, and in kLanguages the stored language, so the
// order must stay: "ppi" is 2, "en" is 1.
constexpr std::array<const char*, 4> kTuningBoots{"auto", "mpi", "ppi", "ppi-multimaster"};
constexpr std::array<const char*, 2> kLanguages{"de", "en"};
// The terminal's names of the boot list: one word instead of "PPI MMaster".
constexpr std::array<const char*, 3> kBusBootNames{"auto", "MPI/Profibus", "PPI-MMaster"};

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which bytes above 127 can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits at the first '=': "a=b=c" gives key "a" and value "b=c", and "a=" gives an empty value
// that the key's own check must judge. "=b" and a word without '=' are refused.
bool SplitWord(const std::string& word, std::string* key, std::string* value) {
  const std::size_t eq = word.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  *key = word.substr(0, eq);
  *value = word.substr(eq + 1);
  return true;
}

std::optional<bool> OnOff(const std::string& value) {
  if (value == "on") return true;
  if (value == "off") return false;
  return std::nullopt;
}

// Takes a plain decimal number from low to high, both included. With 0 to 999, "12" gives 12,
// while "12x" stops before the end, "1000" is out of range and "+5" is no number to from_chars.
std::optional<int> Number(const std::string& value, int low, int high) {
  int n = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, n);
  if (value.empty() || ec != std::errc() || ptr != end || n < low || n > high) return std::nullopt;
  // "007" is no address a user means.
  if (value.size() > 1 && value[0] == '0') return std::nullopt;
  return n;
}

// Finds the list position of a value in any letter case, under the terminal's name, the fixed name
// or either language's text. For boot, "mpi/profibus" matches "MPI/Profibus" at position 1. The
// first match wins.
std::optional<int> BusPosition(BusList list, const std::string& value) {
  const std::span<const SBusChoice> choices = BusChoices(list);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const std::string names[] = {BusChoiceName(list, static_cast<int>(i)), choices[i].fixed,
                                 BusChoiceText(choices[i], kLanguageGerman), BusChoiceText(choices[i], kLanguageEnglish)};
    for (const std::string& name : names) {
      if (Lower(name) == Lower(value)) return static_cast<int>(i);
    }
  }
  return std::nullopt;
}

std::string BusPossible(BusList list) {
  std::string all;
  for (std::size_t i = 0; i < BusChoices(list).size(); ++i) {
    if (!all.empty()) all += "|";
    all += BusChoiceName(list, static_cast<int>(i));
  }
  return all;
}

// Unlike BusPosition this compares exactly: for the tuning boot "mpi" gives 1 and "MPI" gives
// nothing.
template <std::size_t N>
std::optional<int> IndexOf(const std::array<const char*, N>& names, const std::string& value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (value == names[i]) return static_cast<int>(i);
  }
  return std::nullopt;
}

template <std::size_t N>
std::string Possible(const std::array<const char*, N>& names) {
  std::string all;
  for (const char* name : names) all += std::string(all.empty() ? "" : "|") + name;
  return all;
}

// The constant false lets callers write "has_value() || BadValue(...)": true for a good value,
// otherwise false with the message set.
bool Refuse(SettingsProblem* problem, const std::string& message) {
  problem->message = message;
  return false;
}

bool BadValue(SettingsProblem* problem, const std::string& key, const std::string& value, const std::string& possible) {
  return Refuse(problem, FormatText(LoadText(text_ids::kBadSettingValue), value.c_str(), key.c_str(), possible.c_str()));
}

// Returns false in two ways: with a message for a refused value, and with the message left empty
// for an unknown key. ParseWords relies on that difference. A key given twice keeps its last
// value.
bool TakeBus(const std::string& key, const std::string& value, BusChange& change, SettingsProblem* problem) {
  struct ListKey {
    const char* key;
    BusList list;
    // A pointer to member lets one loop fill whichever field belongs to the key; a new list
    // setting needs just a row here.
    std::optional<int> BusChange::*field;
  } const lists[] = {
      {"baud", BusList::kBaud, &BusChange::baudPosition},
      {"highest", BusList::kHighestAddress, &BusChange::highestPosition},
      {"profile", BusList::kProfile, &BusChange::profilePosition},
      {"protocol", BusList::kProtocol, &BusChange::protocolPosition},
      {"boot", BusList::kBoot, &BusChange::bootPosition},
  };
  for (const ListKey& l : lists) {
    if (key != l.key) continue;
    change.*l.field = BusPosition(l.list, value);
    return (change.*l.field).has_value() || BadValue(problem, key, value, BusPossible(l.list));
  }
  if (key == "pc-config" || key == "only-master") {
    std::optional<bool>& field = key == "pc-config" ? change.usePcConfig : change.onlyMaster;
    field = OnOff(value);
    return field.has_value() || BadValue(problem, key, value, "on|off");
  }
  if (key == "address") {
    change.localAddress = Number(value, 0, bus_settings::kMaxLocalAddress);
    // The range in the message is written out by hand, so it has to change together with
    // kMaxLocalAddress.
    return change.localAddress.has_value() || BadValue(problem, key, value, "0..126");
  }
  return false;
}

// Follows the same contract as TakeBus: an empty message on false means that the key is unknown.
// Whether the device's kind locks a key is not checked here.
bool TakeTuning(const std::string& key, const std::string& value, TuningChange& change, SettingsProblem* problem) {
  if (key == "delay") {
    change.delay = Number(value, 0, tuning::kMaxDelay);
    return change.delay.has_value() || BadValue(problem, key, value, "0..999");
  }
  struct FlagKey {
    const char* key;
    std::optional<bool> TuningChange::*field;
  } const flags[] = {{"hmi", &TuningChange::hmi}, {"a20", &TuningChange::a20}, {"show-errors", &TuningChange::showErrors}};
  for (const FlagKey& f : flags) {
    if (key != f.key) continue;
    change.*f.field = OnOff(value);
    return (change.*f.field).has_value() || BadValue(problem, key, value, "on|off");
  }
  if (key == "boot") {
    change.bootSetting = IndexOf(kTuningBoots, value);
    return change.bootSetting.has_value() || BadValue(problem, key, value, Possible(kTuningBoots));
  }
  if (key == "language") {
    change.language = IndexOf(kLanguages, value);
    return change.language.has_value() || BadValue(problem, key, value, Possible(kLanguages));
  }
  return false;
}

// Runs take on each word; an unknown key or a refused value ends it.
template <typename Change, typename Take>
std::optional<Change> ParseWords(const std::vector<std::string>& words, const std::string& commandName,
                                 SettingsProblem* problem, Take take) {
  // Starts with every field unset, so an empty word list yields a change that alters nothing.
  Change change;
  for (const std::string& word : words) {
    std::string key;
    std::string value;
    // Cleared for each word, so that an empty message after a failure can only mean a malformed
    // word or an unknown key, even if the caller passes in a used problem.
    problem->message.clear();
    if (!SplitWord(word, &key, &value) || !take(key, value, change, problem)) {
      if (problem->message.empty()) {
        // The first word of the command name: "bus set" becomes "bus". A name without a space is
        // kept whole, since find then returns npos.
        const std::string command = commandName.substr(0, commandName.find(' '));
        Refuse(problem, FormatText(LoadText(text_ids::kUnknownSetting), word.c_str(), command.c_str()));
      }
      return std::nullopt;
    }
  }
  return change;
}

}  // namespace

// Each test asks whether the field was given, not whether it is true: "only-master=off" holds
// false and is still written, while an absent key leaves the model's value alone.
void BusChange::ApplyTo(CBusSettingsModel& model) const {
  if (usePcConfig) model.usePcConfig = *usePcConfig;
  if (baudPosition) model.baudPosition = *baudPosition;
  if (highestPosition) model.highestPosition = *highestPosition;
  if (onlyMaster) model.onlyMaster = *onlyMaster;
  if (profilePosition) model.profilePosition = *profilePosition;
  if (localAddress) model.localAddress = *localAddress;
  if (protocolPosition) model.protocolPosition = *protocolPosition;
  if (bootPosition) model.bootPosition = *bootPosition;
}

void TuningChange::ApplyTo(STuningValues& values) const {
  if (delay) values.delay = *delay;
  if (hmi) values.hmi = *hmi;
  if (a20) values.a20 = *a20;
  if (showErrors) values.showErrors = *showErrors;
  if (bootSetting) values.bootSetting = *bootSetting;
  if (language) values.language = *language;
}

std::optional<BusChange> ParseBusSettings(const std::vector<std::string>& words, const std::string& commandName,
                                          SettingsProblem* problem) {
  return ParseWords<BusChange>(words, commandName, problem, TakeBus);
}

std::optional<TuningChange> ParseTuningSettings(const std::vector<std::string>& words, const std::string& commandName,
                                                SettingsProblem* problem) {
  return ParseWords<TuningChange>(words, commandName, problem, TakeTuning);
}

// BusPosition compares input with this same name, so a name shown to the user can be typed back as
// a value.
std::string BusChoiceName(BusList list, int position) {
  const std::span<const SBusChoice> choices = BusChoices(list);
  if (position < 0 || static_cast<std::size_t>(position) >= choices.size()) return {};
  if (list == BusList::kBoot) return kBusBootNames[static_cast<std::size_t>(position)];
  return choices[static_cast<std::size_t>(position)].fixed;
}

const char* TuningBootName(int bootSetting) {
  // The 4 is the length of kTuningBoots and must grow with it; any other number, such as -1, gives
  // the empty string.
  return bootSetting >= 0 && bootSetting < 4 ? kTuningBoots[static_cast<std::size_t>(bootSetting)] : "";
}

const char* TuningLanguageName(int language) {
  return language == 0 || language == 1 ? kLanguages[static_cast<std::size_t>(language)] : "";
}

// A false control means locked. The strings must match the keys that TakeTuning accepts, so that
// they can be compared with what the user typed.
std::vector<std::string> LockedTuningKeys(const STuningControls& controls) {
  std::vector<std::string> locked;
  if (!controls.hmi) locked.push_back("hmi");
  if (!controls.a20) locked.push_back("a20");
  if (!controls.showErrors) locked.push_back("show-errors");
  return locked;
}

}  // namespace tavix::cli
