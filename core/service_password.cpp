#include "core/service_password.h"

#include <array>
#include <charconv>
#include <random>
#include <vector>

#include "core/program_settings.h"
#include "core/sha256.h"

namespace tavix {
namespace {

constexpr char kScheme[] = "pbkdf2-sha256";

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

bool FromHex(std::string_view text, std::vector<std::uint8_t>& out) {
  if (text.empty() || text.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    std::uint8_t value = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (ec != std::errc() || end != text.data() + i + 2) return false;
    out.push_back(value);
  }
  return true;
}

// Splits "a:b:c:d" into exactly four fields.
bool SplitFields(std::string_view entry, std::array<std::string_view, 4>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::size_t cut = entry.find(':');
    bool last = i + 1 == fields.size();
    if (last != (cut == std::string_view::npos)) return false;
    fields[i] = entry.substr(0, cut);
    if (!last) entry.remove_prefix(cut + 1);
  }
  return true;
}

}  // namespace

std::string MakeServicePasswordEntry(std::string_view password, std::span<const std::uint8_t> salt,
                                     std::uint32_t iterations) {
  Sha256Digest hash = Pbkdf2Sha256(Bytes(password), salt, iterations);
  return std::string(kScheme) + ":" + std::to_string(iterations) + ":" + Hex(salt) + ":" + Hex(hash);
}

bool MatchesServicePasswordEntry(std::string_view typed, std::string_view entry) {
  std::array<std::string_view, 4> fields;
  if (!SplitFields(entry, fields) || fields[0] != kScheme) return false;
  std::uint32_t iterations = 0;
  auto [end, ec] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), iterations);
  if (ec != std::errc() || end != fields[1].data() + fields[1].size()) return false;
  if (iterations == 0 || iterations > kServicePasswordMaxIterations) return false;
  std::vector<std::uint8_t> salt, expected;
  if (!FromHex(fields[2], salt) || !FromHex(fields[3], expected)) return false;
  Sha256Digest actual = Pbkdf2Sha256(Bytes(typed), salt, iterations);
  return ConstantTimeEqual(actual, expected);
}

bool IsServicePassword(std::string_view typed, const CSettingsFile& settings) {
  std::optional<std::string> entry =
      settings.GetString(settings_keys::kSettingsSection, settings_keys::kServicePassword);
  return MatchesServicePasswordEntry(typed, entry ? *entry : std::string(kDefaultServicePasswordEntry));
}

void SetServicePassword(CSettingsFile& settings, std::string_view password) {
  std::random_device random;
  std::array<std::uint8_t, 16> salt{};
  for (std::uint8_t& b : salt) b = static_cast<std::uint8_t>(random());
  settings.SetString(settings_keys::kSettingsSection, settings_keys::kServicePassword,
                     MakeServicePasswordEntry(password, salt));
}

}  // namespace tavix
