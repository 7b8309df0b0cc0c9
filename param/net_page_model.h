// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network (bus) page's values over the network area: the TeleService adapter's
// station on the MPI or PROFIBUS side, its transmission rate and the bus parameters
// that follow from profile and rate.
#include <cstdint>
#include <string>
#include <vector>

#include "param/bus_parameter_table.h"
#include "param/page_model.h"

namespace tavix {

struct SNetValues {
  int address = 0;  // 0 to 126
  bool onlyMaster = false;
  int netType = -1;      // 0 MPI, 1 PROFIBUS
  int rate = -1;         // the configured rate: 0 to 12, -1 none
  int currentRate = -1;  // the rate the adapter runs with, from its area
  int hsa = -1;          // 0 to 3 for 15, 31, 63, 126
  int profile = -1;      // 0 MPI, 1 DP, 2 Standard, 3 Universal, 4 user-defined (only from the adapter)
  unsigned gap = 0;
  unsigned retryLimit = 0;
  unsigned tslot = 0;
  unsigned minTsdr = 0;
  unsigned maxTsdr = 0;
  unsigned tset = 0;
  unsigned tqui = 0;
  unsigned ttr = 0;  // in bit times; 0xFFFF: not given
  bool operator==(const SNetValues&) const = default;
};

class CNetPageModel : public IPageModel {
 public:
  static constexpr int kUserProfile = 4;

  explicit CNetPageModel(int languageOffset = 0) : languageOffset_(languageOffset) {}

  ParameterArea Area() const override { return ParameterArea::kNetwork; }
  std::string_view Name() const override { return "network"; }
  // Everything but the configured rate, which lives in the configuration memory
  // (SetConfiguredRate); until then the rate is the area's.
  void Load(std::span<const std::uint8_t> payload) override;
  std::vector<std::uint8_t> SavePayload() const override;
  std::vector<SPageField> Fields() const override;
  std::optional<SFieldRefusal> SetField(std::string_view key, std::string_view text) override;

  // The rate read from the configuration memory: 0 to 12, or -1 after a failed read.
  void SetConfiguredRate(int rate) { values_.rate = rate; }

  // The list changes, each followed by the profile rules, as the page's lists make them.
  void ChangeNetType(int netType);
  void ChangeRate(int rate);
  void ChangeHighestAddress(int hsa);
  void ChangeProfile(int profile);
  // After a save the page shows Ttr as the rule makes it.
  void ApplyTtrRule();

  // Whether the page lets the user choose the profile and type the bus parameters.
  bool ProfileListEnabled() const { return profileListEnabled_; }
  bool BusParametersEnabled() const { return busParametersEnabled_; }

  const SNetValues& Values() const { return values_; }
  // The values as the controls hold them (the station address is checked by SetField).
  void SetValues(const SNetValues& values) { values_ = values; }

  // The list texts of the page in the model's language.
  static std::vector<std::string> RateTexts(int languageOffset);
  static std::vector<std::string> ProfileTexts(int languageOffset);
  static const std::vector<std::string>& NetTypeTexts();
  static const std::vector<std::string>& HighestAddressTexts();

 private:
  void RunProfileRules();

  int languageOffset_;
  SNetValues values_;
  bool profileListEnabled_ = false;
  bool busParametersEnabled_ = false;
};

}  // namespace tavix
