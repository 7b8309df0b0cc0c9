// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two configuration blocks a firmware update burns, built inside a loaded main
// image (kinds 2 to 8) from the image's default block and the device's present copy.
#include <cstdint>
#include <span>
#include <vector>

namespace tavix {

// The moment written into the blocks as the firmware's build date and time.
struct SBuildTime {
  int day = 1;
  int month = 1;
  int year = 2000;
  int hour = 0;
  int minute = 0;
};

// The local time now.
SBuildTime LocalBuildTime();

// Builds block 1 (image offset 0x3000) and block 2 (0x7000) from the scrambled default
// block at 0x9000: block number, build time, version digits, update marker, hardware
// type of the kind, layout marker, the fields carried over from `currentConfig` (the
// device's 4096-byte configuration copy; an empty or shorter span carries nothing over),
// both checksums; then both blocks are stored scrambled. `mainImage` must reach past
// 0x9FFF (every loaded buffer does); a shorter one is left unchanged and false returned.
bool BuildConfigBlocks(std::vector<std::uint8_t>& mainImage, int kind, std::uint32_t version,
                       std::span<const std::uint8_t> currentConfig, const SBuildTime& when);

}  // namespace tavix
