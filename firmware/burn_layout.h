#pragma once
// The numbers of the two burn procedures: where the stub and the RAM loader go, what
// the section descriptor holds, how long each answer may take, and the kind-1 block
// protocol. One place for each; the procedures name them.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavix::burn {

// Every transfer unit is one loader data block.
inline constexpr std::uint32_t kBlockSize = 128;

// ---- The stub: a small program started in RAM before the RAM loader is sent ----

inline constexpr std::uint32_t kStubAddress = 0x00F61C;
inline constexpr int kStubStartDelayMs = 1000;  // between sending the stub and starting it
// Code for the device's processor, sent byte for byte.
inline constexpr std::array<std::uint8_t, kBlockSize> kStub{
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
    0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xEC, 0xF0, 0xEC, 0xF1, 0xEC, 0xF2, 0xEC, 0xF3,
    0xE6, 0xF0, 0x00, 0xF7, 0xE6, 0xF1, 0xAA, 0x2A, 0x50, 0x22, 0xA8, 0x30, 0x40, 0x31, 0x3D, 0x01,
    0xB8, 0x20, 0x08, 0x02, 0x46, 0xF0, 0x00, 0xFA, 0x3D, 0xF8, 0xFC, 0xF3, 0xFC, 0xF2, 0xFC, 0xF1,
    0xFC, 0xF0, 0xCB, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00, 0xCC, 0x00,
};

// ---- The RAM loader image ----

inline constexpr std::size_t kLoaderUsedSize = 0x3000;     // bytes 0..0x2FFF take part
inline constexpr std::size_t kLoaderParamsOffset = 0x2FD8; // the channel's loader parameter block
// The RAM loader starts here; the image bytes from this offset on are sent.
inline constexpr std::uint32_t kRamLoaderStart = 0x000200;

// ---- The flash loader that the RAM loader runs ----

inline constexpr std::uint8_t kFlashLoaderGo = 'n';        // answers its greeting
inline constexpr int kFlashLoaderGoPauseMs = 10;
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
// The number of the last 128-byte block, high byte first: opens the transfer.
inline constexpr std::uint8_t kKind1LastBlockHigh = 0x03;
inline constexpr std::uint8_t kKind1LastBlockLow = 0xFF;
inline constexpr int kKind1ReplyMs = 2000;
inline constexpr std::uint8_t kKind1Ack = 0x06;
inline constexpr std::uint8_t kKind1Restarted = 'S';       // the cable restarted and greets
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
