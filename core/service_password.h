// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The service password that guards the Bootstrap command. It is a setting, and the
// settings file holds only a salted PBKDF2-SHA-256 hash of it, never the password:
//   [Settings]
//   SERVICEPASSWORD=pbkdf2-sha256:<iterations>:<salt, hex>:<hash, hex>
// Without the key the program's default password applies (its hash is below, so
// the clear text is in no file of the program). The password is compared, never
// shown or logged.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/settings_file.h"

namespace tavix {

namespace settings_keys {
inline constexpr char kServicePassword[] = "SERVICEPASSWORD";  // in section "Settings"
}  // namespace settings_keys

inline constexpr std::uint32_t kServicePasswordIterations = 20000;
// A stored entry asking for more work than this is refused, so a settings file
// cannot make the check hang.
inline constexpr std::uint32_t kServicePasswordMaxIterations = 5000000;

// Hash entry of the default password.
inline constexpr char kDefaultServicePasswordEntry[] =
    "pbkdf2-sha256:20000:9c1e5a07d24b36f8e0a1c4d7b2f96e13:"
    "b00efb6c79827997907cece5c5aaead545441e9cb10e0ddb71dc32c7ebaf6e61";

// The entry the settings file stores for a password.
std::string MakeServicePasswordEntry(std::string_view password, std::span<const std::uint8_t> salt,
                                     std::uint32_t iterations = kServicePasswordIterations);

// True when typed matches the entry. A malformed entry matches nothing.
bool MatchesServicePasswordEntry(std::string_view typed, std::string_view entry);

// True when typed is the service password of these settings (the default when the
// key is absent).
bool IsServicePassword(std::string_view typed, const CSettingsFile& settings);

// Stores a new password with a fresh random salt from the kernel. Throws
// std::system_error when the kernel cannot give one, rather than store a weak salt.
void SetServicePassword(CSettingsFile& settings, std::string_view password);

}  // namespace tavix
