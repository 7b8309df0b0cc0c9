// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bus rate the adapter keeps in its configuration memory, read through the running
// firmware.
#include <cstdint>

namespace tavix {

class CCableLink;

struct SConfiguredRateRead {
  enum class Status { kRead, kNotOpened, kBlockFailed };
  Status status = Status::kNotOpened;
  int rateIndex = 0;          // kRead: the rate index, 12 for any value above 12
  int failedCopy = 0;         // kBlockFailed: 1 or 2
  std::uint32_t failedAddress = 0;  // kBlockFailed: the block's 'R' address
};

// Opens the link, reads the bus rate block and the copy counter block of both copies,
// picks the current copy and closes the link; the link is closed also after a failed
// block read, before anyone tells the user.
SConfiguredRateRead ReadConfiguredRate(CCableLink& link);

}  // namespace tavix
