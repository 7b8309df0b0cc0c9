// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/password_keys.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "core/program_settings.h"
#include "core/shared_values.h"

namespace tavix {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// "59" or "0x3B"; nothing else, so that a typing error cannot become a key of 0.
std::optional<std::uint8_t> ParseByte(std::string_view text) {
  text = Trimmed(text);
  int base = 10;
  // A bare "0x" is too short for this branch; it is then read as decimal, stops at the x and is
  // refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The end check refuses trailing characters such as "59a", and the range check refuses 256,
  // which the cast below would turn into 0.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::uint8_t KeyOf(const CSettingsFile& file, const char* key, std::uint8_t fallback) {
  const std::optional<std::string> text = file.GetString(settings_keys::kSettingsSection, key);
  if (!text) return fallback;
  // Absent and malformed entries end in the same fallback, without a message.
  return ParseByte(*text).value_or(fallback);
}

}  // namespace

SPasswordKeys DefaultPasswordKeys() {
  return {shared::kPasswordKey0, shared::kPasswordKey1, shared::kPasswordKeyLegacy};
}

SPasswordKeys ReadPasswordKeys(const CSettingsFile& file) {
  const SPasswordKeys defaults = DefaultPasswordKeys();
  return {KeyOf(file, settings_keys::kPasswordKey0, defaults.k0),
          KeyOf(file, settings_keys::kPasswordKey1, defaults.k1),
          KeyOf(file, settings_keys::kPasswordKeyLegacy, defaults.legacy)};
}

}  // namespace tavix
