// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/service_password.h"

#include <nettle/memops.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <vector>

#include "core/hex_text.h"
#include "core/program_settings.h"

namespace tavix {
namespace {

// Part of the stored format: entries with another scheme name are refused, so changing this text
// invalidates the passwords already saved.
constexpr char kScheme[] = "pbkdf2-sha256";

using Digest = std::array<std::uint8_t, SHA256_DIGEST_SIZE>;

// One output block of PBKDF2-HMAC-SHA-256: the width of the stored hash.
Digest Pbkdf2Sha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                    std::uint32_t iterations) {
  Digest out{};
  pbkdf2_hmac_sha256(password.size(), password.data(), iterations, salt.size(), salt.data(), out.size(), out.data());
  return out;
}

// The kernel's generator, not std::random_device: a salt must never come from a
// deterministic fallback, so a generator that cannot deliver is an error.
std::array<std::uint8_t, 16> FreshSalt() {
  std::array<std::uint8_t, 16> salt{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop goes on from the filled position
  // until all 16 are there.
  while (filled < salt.size()) {
    const ssize_t got = ::getrandom(salt.data() + filled, salt.size() - filled, 0);
    if (got < 0) {
      // A signal interrupted the call before it delivered anything; it is simply repeated.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  return salt;
}

// A view only, without a copy: the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Splits "a:b:c:d" into exactly four fields.
bool SplitFields(std::string_view entry, std::array<std::string_view, 4>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::size_t cut = entry.find(':');
    bool last = i + 1 == fields.size();
    // The last field must have no colon after it and the others must have one. "a:b:c" therefore
    // fails at the third field and "a:b:c:d:e" at the fourth.
    if (last != (cut == std::string_view::npos)) return false;
    fields[i] = entry.substr(0, cut);
    if (!last) entry.remove_prefix(cut + 1);
  }
  return true;
}

}  // namespace

std::string MakeServicePasswordEntry(std::string_view password, std::span<const std::uint8_t> salt,
                                     std::uint32_t iterations) {
  const Digest hash = Pbkdf2Sha256(Bytes(password), salt, iterations);
  return std::string(kScheme) + ":" + std::to_string(iterations) + ":" + HexText(salt) + ":" + HexText(hash);
}

bool MatchesServicePasswordEntry(std::string_view typed, std::string_view entry) {
  std::array<std::string_view, 4> fields;
  if (!SplitFields(entry, fields) || fields[0] != kScheme) return false;
  std::uint32_t iterations = 0;
  auto [end, ec] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), iterations);
  // Requiring the number to fill its field refuses text such as "1000x"; a number too large for 32
  // bits is reported through ec.
  if (ec != std::errc() || end != fields[1].data() + fields[1].size()) return false;
  // The count comes from the settings file, so the upper limit bounds how long one check can take.
  // Zero is not a valid count for PBKDF2.
  if (iterations == 0 || iterations > kServicePasswordMaxIterations) return false;
  std::vector<std::uint8_t> salt, expected;
  if (!ParseHexText(fields[2], salt) || !ParseHexText(fields[3], expected)) return false;
  // The comparison below reads a full digest from expected, so a shorter hash must be turned away
  // first.
  if (expected.size() != SHA256_DIGEST_SIZE) return false;
  const Digest actual = Pbkdf2Sha256(Bytes(typed), salt, iterations);
  // Compared without stopping at the first difference, so the time taken tells nothing.
  return memeql_sec(actual.data(), expected.data(), actual.size()) != 0;
}

bool IsServicePassword(std::string_view typed, const CSettingsFile& settings) {
  std::optional<std::string> entry =
      settings.GetString(settings_keys::kSettingsSection, settings_keys::kServicePassword);
  // Only an absent key selects the built-in entry. A stored entry that is empty or malformed
  // matches no password.
  return MatchesServicePasswordEntry(typed, entry ? *entry : std::string(kDefaultServicePasswordEntry));
}

// The new salt makes the stored entry differ even when the same password is set again. If
// FreshSalt throws, the old entry stays, because SetString has not run yet.
void SetServicePassword(CSettingsFile& settings, std::string_view password) {
  settings.SetString(settings_keys::kSettingsSection, settings_keys::kServicePassword,
                     MakeServicePasswordEntry(password, FreshSalt()));
}

}  // namespace tavix
