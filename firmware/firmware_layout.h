// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where things are in the firmware files and in the images loaded from them. Offsets
// in a main image are device memory offsets: the burn indexes the image by address.
#include <cstddef>
#include <cstdint>

#include "cable/link_protocol.h"

namespace tavix::fwlayout {

// The file indexes of one kind's files.
inline constexpr int kMainFile = 0;
inline constexpr int kBootLoaderFile = 1;
inline constexpr int kRamLoaderFile = 2;
inline constexpr int kHistoryFile = 3;
inline constexpr int kFileIndexCount = 4;


// Every image file ends with a 32-bit check value, least significant byte first.
inline constexpr std::size_t kTrailerSize = 4;

// An image buffer is the image rounded down to whole loader blocks plus one block of
// fill, and never smaller than 512 KiB.
inline constexpr std::size_t kBufferGranule = link::kLoaderDataSize;
inline constexpr std::size_t kMinimumBufferSize = 0x80000;

// Largest image file the catalogue reads. The devices' flash ends below 1 MiB; a bigger
// file is no firmware, and reading it whole would only waste memory.
inline constexpr std::size_t kMaximumImageFileSize = 0x1000000;

// Fill of the bytes the file does not cover: erased flash, except in the main images
// of the kinds with configuration blocks.
inline constexpr std::uint8_t kErasedFill = 0xFF;
inline constexpr std::uint8_t kConfiguredMainFill = 0xA6;

// Configuration blocks inside a main image of kinds 2 to 8.
inline constexpr std::size_t kDefaultConfigBlock = 0x9000;  // stored scrambled
inline constexpr std::size_t kConfigBlock1 = 0x3000;
inline constexpr std::size_t kConfigBlock2 = 0x7000;
inline constexpr std::size_t kConfigBlockSize = 0x1000;

// The boot loader identity compared with bytes 8 to 11 of the device's boot identity.
inline constexpr std::size_t kBootIdentity = 0x2FF8;
inline constexpr std::size_t kBootIdentitySize = 4;
inline constexpr std::size_t kDeviceBootIdentityOffset = 8;
inline constexpr std::size_t kDeviceBootIdentitySize = 16;

// The name a main file search starts from: it stands for version 0.00.
inline constexpr char kNoMainFileStem[] = "mpiv000";

// Version history: lines are read in pieces of at most this many characters.
inline constexpr std::size_t kHistoryLineLimit = 1023;
// Largest history file read; version histories are a few kilobytes of text.
inline constexpr std::size_t kMaximumHistoryFileSize = 0x100000;
// History asked for from 0 to 0: versions 1.01 to 1.12.
inline constexpr std::uint32_t kDefaultHistoryFrom = 256;
inline constexpr std::uint32_t kDefaultHistoryTo = 274;

}  // namespace tavix::fwlayout
