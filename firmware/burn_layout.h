// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers of the two burn procedures: where the stub and the RAM loader go, what
// the section descriptor holds, how long each answer may take, and the kind-1 block
// protocol. One place for each; the procedures name them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "cable/link_protocol.h"
#include "cable/loader_stub.h"

namespace tavix::burn {

// Every transfer unit is one loader data block.
inline constexpr std::uint32_t kBlockSize = link::kLoaderDataSize;

// ---- The stub: a small program started in RAM before the RAM loader is sent ----

inline constexpr std::uint32_t kStubAddress = loader_stub::kAddress;
inline constexpr int kStubStartDelayMs = 1000;  // between sending the stub and starting it
inline constexpr const std::array<std::uint8_t, kBlockSize>& kStub = loader_stub::kCode;

// ---- The RAM loader image ----

inline constexpr std::size_t kLoaderUsedSize = 0x3000;     // bytes 0..0x2FFF take part
inline constexpr std::size_t kLoaderParamsOffset = 0x2FD8; // the channel's loader parameter block
// The RAM loader starts here; the image bytes from this offset on are sent.
inline constexpr std::uint32_t kRamLoaderStart = 0x000200;

// ---- The flash loader that the RAM loader runs ----

inline constexpr int kRamLoaderGoPauseMs = 10;
inline constexpr int kReopenAttempts = 30;
inline constexpr int kReopenPauseMs = 1000;
// A USB cable that leaves the bus after its RAM loader starts is back after these.
inline constexpr int kUsbReenumerateMs = 3000;
inline constexpr int kUsbSettleMs = 1000;

// The section descriptor: the data of loader command 0x02, sent to this address.
inline constexpr std::uint32_t kSectionDescriptorAddress = 0x010000;
inline constexpr std::size_t kDescriptorAddress = 0;       // 4 bytes, least significant first
inline constexpr std::size_t kDescriptorLength = 4;        // 4 bytes, least significant first
inline constexpr std::size_t kDescriptorTag = 8;           // 16 bytes from the main image
inline constexpr std::size_t kDescriptorTagSize = 16;
inline constexpr std::size_t kMainImageTag = 0x3FFF0;      // where those 16 bytes are

// Reply times in milliseconds.
inline constexpr int kBlockReplyMs = 2000;          // a RAM loader block, a flash block, a section start
inline constexpr int kLastBlockReplyMs = 20000;     // the device burns the section before it answers
inline constexpr int kStubStartReplyMs = 2000;

// ---- Kind 1: 128 KiB of flash, one block protocol, no sections ----

inline constexpr std::uint32_t kKind1FlashSize = 0x20000;
inline constexpr std::uint32_t kKind1LastBlock = kKind1FlashSize - kBlockSize;
inline constexpr int kKind1ReplyMs = 2000;
inline constexpr int kKind1RestartPauseMs = 40;
inline constexpr int kKind1Retries = 3;                    // a block is tried four times
// A cable that restarts at every try of one block is not going to take it; after this
// many restarts in one block the block counts as failed.
inline constexpr int kKind1MaxRestartsPerBlock = 64;

// Kind-1 ranges that are never written: [first, end).
struct SSkippedRange {
  std::uint32_t first;
  std::uint32_t end;
};
inline constexpr std::array<SSkippedRange, 3> kKind1Skipped{{
    {0x1000, 0x2000},
    {0x7000, 0x8000},
    {0xF000, 0x10000},
}};

}  // namespace tavix::burn
