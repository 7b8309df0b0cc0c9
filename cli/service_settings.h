// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The KEY=VALUE words of bus set and tuning set, checked before anything is sent: the
// changes they make to the dialog's values, or the usage error that refuses them.
#include <optional>
#include <string>
#include <vector>

#include "cable/bus_settings.h"
#include "cable/tuning_options.h"

namespace tavix::cli {

struct SettingsProblem {
  std::string message;
};

// Bus settings: each field set by a word; positions as the dialog's lists count them.
struct BusChange {
  std::optional<bool> usePcConfig;
  std::optional<int> baudPosition;
  std::optional<int> highestPosition;
  std::optional<bool> onlyMaster;
  std::optional<int> profilePosition;
  std::optional<int> localAddress;
  std::optional<int> protocolPosition;
  std::optional<int> bootPosition;
  void ApplyTo(CBusSettingsModel& model) const;
};
std::optional<BusChange> ParseBusSettings(const std::vector<std::string>& words, const std::string& commandName,
                                          SettingsProblem* problem);

// Tuning options; `keys` lists the keys given, for the kind's locks.
struct TuningChange {
  std::optional<int> delay;
  std::optional<bool> hmi;
  std::optional<bool> a20;
  std::optional<bool> showErrors;
  std::optional<int> bootSetting;
  std::optional<int> language;
  void ApplyTo(STuningValues& values) const;
};
std::optional<TuningChange> ParseTuningSettings(const std::vector<std::string>& words, const std::string& commandName,
                                                SettingsProblem* problem);

// The terminal's names of the values.
std::string BusChoiceName(BusList list, int position);  // "" for no selection
const char* TuningBootName(int bootSetting);              // "auto", "mpi", ... ; "" for none
const char* TuningLanguageName(int language);             // "de", "en"; "" for none

// The keys a kind locks, in the order of the help.
std::vector<std::string> LockedTuningKeys(const STuningControls& controls);

}  // namespace tavix::cli
