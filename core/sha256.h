#pragma once
// SHA-256 and the password hashing built on it (HMAC, PBKDF2), so that a password the
// program checks never has to be stored in clear.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavix {

using Sha256Digest = std::array<std::uint8_t, 32>;

class CSha256 {
 public:
  CSha256();
  void Add(std::span<const std::uint8_t> data);
  void Add(std::string_view text);
  Sha256Digest Finish();

 private:
  void Block(const std::uint8_t* block);
  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;
};

Sha256Digest Sha256(std::span<const std::uint8_t> data);
Sha256Digest HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);
// PBKDF2-HMAC-SHA256 with one output block (32 bytes).
Sha256Digest Pbkdf2Sha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                          std::uint32_t iterations);

// Compares without stopping at the first difference, so the time taken tells nothing.
bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace tavix
