// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ranges of a configuration copy that hold secrets, and whether a block exchange
// touches one. An exchange trace records such an exchange with its byte count only,
// whether the block is read through the firmware or a loader or written by a loader.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "cable/config_layout.h"
#include "cable/link_protocol.h"

namespace tavix::config {

struct SecretRange {
  std::size_t offset;
  std::size_t size;
};

// Offsets inside a copy of the secrets the pages edit.
inline constexpr std::size_t kGsmPin = kGsmArea;  // first field of the GSM area
inline constexpr std::size_t kGsmPinSize = 8;
inline constexpr std::size_t kPppPassword = kInternetArea + 32;
inline constexpr std::size_t kPppPasswordSize = 32;
inline constexpr std::size_t kSmtpPassword = kInternetArea + 224;
inline constexpr std::size_t kSmtpPasswordSize = 32;

inline constexpr std::array<SecretRange, 5> kSecretRanges{{
    {kAccessStore, kAccessStoreSize},  // the administrator's and users' passwords, scrambled
    {kGprsPassword, kGprsPasswordSize},
    {kGsmPin, kGsmPinSize},
    {kPppPassword, kPppPasswordSize},
    {kSmtpPassword, kSmtpPasswordSize},
}};

// Whether the bytes [offset, offset + size) of a copy hold part of a secret.
constexpr bool HoldsSecret(std::size_t offset, std::size_t size) {
  return std::any_of(kSecretRanges.begin(), kSecretRanges.end(), [&](const SecretRange& r) {
    return offset < r.offset + r.size && r.offset < offset + size;
  });
}

// Whether a block at a device address holds part of a secret: the addresses the
// firmware ('R') and the loaders (read 0x40, write 0x80) reach the copies at.
constexpr bool BlockHoldsSecret(std::uint32_t address) {
  for (std::uint32_t base : {kCopy1LoaderWrite, kCopy2LoaderWrite, kCopy1LoaderRead, kCopy2LoaderRead}) {
    if (address >= base && address - base < kCopySize) return HoldsSecret(address - base, kBlockSize);
  }
  return false;
}
static_assert(kCopy1FirmwareRead == kCopy1LoaderRead && kCopy1FirmwareReadLow == kCopy1LoaderWrite &&
              kCopy2FirmwareRead == kCopy2LoaderRead);

// A loader frame: a block read or written inside a copy.
constexpr bool LoaderBlockHoldsSecret(std::uint8_t code, std::uint32_t address) {
  return (code == link::kLoaderRead || code == link::kLoaderWriteMemory) && BlockHoldsSecret(address);
}

}  // namespace tavix::config
