// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial page's values over the serial area: rate and parity of the line between
// the TeleService adapter and its modem.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "param/page_model.h"

namespace tavix {

struct SSerialValues {
  int baudIndex = -1;    // 0 "2400 Baud" to 6 "115,2kBaud"; -1 none chosen
  int parityIndex = -1;  // 0 "keine", 1 "gerade", 2 "???", 3 "ungerade"; -1 none chosen
  bool operator==(const SSerialValues&) const = default;
};

class CSerialPageModel : public IPageModel {
 public:
  explicit CSerialPageModel(int languageOffset = 0) : languageOffset_(languageOffset) {}

  ParameterArea Area() const override { return ParameterArea::kSerial; }
  std::string_view Name() const override { return "serial"; }
  void Load(std::span<const std::uint8_t> payload) override;
  std::vector<std::uint8_t> SavePayload() const override;
  std::vector<SPageField> Fields() const override;
  std::optional<SFieldRefusal> SetField(std::string_view key, std::string_view text) override;

  const SSerialValues& Values() const { return values_; }
  void SetValues(const SSerialValues& values) { values_ = values; }

  static const std::vector<std::string>& BaudTexts();
  static const std::vector<std::string>& ParityTexts();

 private:
  int languageOffset_;
  SSerialValues values_;
  // The rate and parity bytes as read, with the choices they showed: a choice left as it
  // was goes back as the byte it came from, also a code the lists do not have.
  struct SStoredCode {
    std::uint8_t byte;
    int index;
  };
  std::optional<SStoredCode> storedBaud_;
  std::optional<SStoredCode> storedParity_;
};

}  // namespace tavix
