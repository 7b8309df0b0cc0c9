// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modem page's values over the modem area: the modem's command strings and the
// dialling preferences.
#include <string>
#include <vector>

#include "param/page_model.h"

namespace tavix {

struct SModemValues {
  std::string initString;    // at most 39 characters
  std::string hangupString;  // at most 11
  std::string linePrefix;    // at most 13
  bool waitDialTone = false;
  int dialMethod = -1;  // 0 tone, 1 pulse, -1 none chosen
  int redialCount = 0;  // 0 to 255
  int redialDelay = 0;  // seconds, 0 to 3600
  bool operator==(const SModemValues&) const = default;
};

namespace modem_page {
inline constexpr std::size_t kMaxInit = 39;
inline constexpr std::size_t kMaxHangup = 11;
inline constexpr std::size_t kMaxLinePrefix = 13;
inline constexpr int kMaxRedialCount = 255;
inline constexpr int kMaxRedialDelay = 3600;
}  // namespace modem_page

class CModemPageModel : public IPageModel {
 public:
  explicit CModemPageModel(int languageOffset = 0) : languageOffset_(languageOffset) {}

  ParameterArea Area() const override { return ParameterArea::kModem; }
  std::string_view Name() const override { return "modem"; }
  void Load(std::span<const std::uint8_t> payload) override;
  std::vector<std::uint8_t> SavePayload() const override;
  std::vector<SPageField> Fields() const override;
  std::optional<SFieldRefusal> SetField(std::string_view key, std::string_view text) override;

  const SModemValues& Values() const { return values_; }
  void SetValues(const SModemValues& values) { values_ = values; }

  // The texts of the two dial method buttons, tone first.
  static std::vector<std::string> DialMethodTexts(int languageOffset);

 private:
  int languageOffset_;
  SModemValues values_;
};

}  // namespace tavix
