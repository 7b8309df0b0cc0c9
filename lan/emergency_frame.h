// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block frames of the emergency loader: the request the PC sends and the check of
// the reply frame a reading command gets back.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lan/emergency_layout.h"

namespace tavix::emergency {

// Whether the request of this command carries a block of data (8, 16, 32 and 128).
bool CarriesBlock(std::uint8_t command);
// Whether the adapter answers this command with a reply frame (8, 16 and 64).
bool ReadsBlock(std::uint8_t command);

// Command, address (24 bits, most significant byte first), the block when the command
// carries one, and the 16-bit sum of all those bytes, high byte first.
std::vector<std::uint8_t> BuildRequestFrame(std::uint8_t command, std::uint32_t address,
                                            const std::uint8_t* block);

// The data of a reply frame whose sum is right: its 128 data bytes when its command
// byte is 8, 16 or 64, else an empty block marker. None when the frame is short or its
// sum is wrong; the caller's block must then stay as it was.
struct ReplyData {
  bool carriesData = false;
  std::array<std::uint8_t, kBlockSize> data{};
};
std::optional<ReplyData> CheckReplyFrame(std::span<const std::uint8_t> frame);

// Whether the transfer leaves the block at this image offset out.
bool SkippedBlock(std::uint32_t offset);

// The files of a hardware variant: the firmware pattern, the boot loader file and the
// size of the image the adapter takes.
struct VariantFiles {
  const char* firmwarePattern;
  const char* bootLoaderFile;
  std::uint32_t imageSize;
};
VariantFiles FilesOfVariant(int variant);
// The variant a type code names (3 for 0xF7, 4 for 0xFB); 0 for any other.
int VariantOfTypeCode(std::uint8_t typeCode);

// Files with these extensions end with a check trailer; ".upd" files do not.
bool HasTrailer(const std::string& path);

}  // namespace tavix::emergency
