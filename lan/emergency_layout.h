// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emergency loader's side of the wire: the ports, the datagrams, the block frames
// and the memory map of the transfer. An adapter whose firmware no longer runs still
// answers these on UDP port 291, always by broadcast.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavix::emergency {

// The adapter's emergency port; every datagram to it goes to 255.255.255.255.
inline constexpr std::uint16_t kAdapterPort = 291;
// The PC's port of the command (the datagram socket's default port).
inline constexpr std::uint16_t kCommandPort = 292;
// The PC's port of the listener.
inline constexpr std::uint16_t kListenerPort = 295;

inline constexpr std::string_view kPrefix{"EgrEt!", 6};
// Wake-up and presence question; an adapter in the emergency state answers it with
// kPresenceAnswerSize bytes from kAdapterPort.
inline constexpr std::string_view kPresenceQuestion{"EgrEt!SETIP", 11};
inline constexpr std::size_t kPresenceAnswerSize = 6;
// Sent once before the block exchanges of a command.
inline constexpr std::string_view kBeginBlocks{"EgrEt!b", 7};
// The most frame bytes SendPrefixed takes.
inline constexpr std::size_t kLargestFrame = 256;

// Listener: the pause between tries to get its port, and its waits.
inline constexpr int kListenerRetryMs = 250;
inline constexpr int kListenerSendTimeoutMs = 1000;
inline constexpr int kListenerReceiveTimeoutMs = 10000;
// The least time between two questions of one listener, however many datagrams come.
inline constexpr std::chrono::milliseconds kListenerLeastQuestionGap{1000};
inline constexpr std::size_t kListenerReadSize = 1024;

// Command: its waits and the answer it reads to the presence question.
inline constexpr int kSendTimeoutMs = 1000;
inline constexpr int kPresenceTimeoutMs = 20000;
inline constexpr int kReplyTimeoutMs = 1000;
inline constexpr std::size_t kPresenceReadSize = 256;

// Block commands.
inline constexpr std::uint8_t kCommandStart = 4;
inline constexpr std::uint8_t kCommandRead8 = 8;
inline constexpr std::uint8_t kCommandRead16 = 16;
inline constexpr std::uint8_t kCommandWrite32 = 32;
inline constexpr std::uint8_t kCommandReadMemory = 64;
inline constexpr std::uint8_t kCommandWriteBlock = 128;

inline constexpr std::uint8_t kAccepted = 0x06;
inline constexpr std::uint8_t kRefused = '!';

// A request frame: command, 24-bit address (most significant byte first), the block
// for the commands that carry one, then the 16-bit sum of the bytes before it (high
// byte first).
inline constexpr std::size_t kBlockSize = 128;
inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kSumSize = 2;
inline constexpr std::size_t kShortFrameSize = kHeaderSize + kSumSize;              // 6
inline constexpr std::size_t kLongFrameSize = kHeaderSize + kBlockSize + kSumSize;  // 134
// Every reply frame of a reading command is this long.
inline constexpr std::size_t kReplyFrameSize = kLongFrameSize;

inline constexpr int kAttempts = 3;
inline constexpr int kAfterFailureMs = 200;
inline constexpr int kAfterReadAckMs = 20;

// Addresses.
inline constexpr std::uint32_t kStartMainProgram = 0x10000;
inline constexpr std::uint32_t kStartAfterTransfer = 0x90000;
inline constexpr std::uint32_t kTypeCodeBlock = 0x3180;
inline constexpr std::size_t kTypeCodeOffset = 34;  // of that block: memory address 0x31A2
// This block always goes last, also after a failure.
inline constexpr std::uint32_t kLastBlock = 0x3FF80;

// Blocks the transfer leaves alone: the boot loader and the configuration.
inline constexpr std::uint32_t kFirstSentBlock = 0x4000;
struct SkippedRange {
  std::uint32_t from;
  std::uint32_t to;  // last byte
};
inline constexpr SkippedRange kSkipped[] = {{0x7000, 0x7FFF}, {0xF000, 0xFFFF}};

// Hardware variants by the type code at 0x31A2.
inline constexpr std::uint8_t kTypeCodeVariant3 = 0xF7;
inline constexpr std::uint8_t kTypeCodeVariant4 = 0xFB;
inline constexpr std::uint32_t kLargeImageSize = 0x80000;  // variants 3 and 4
inline constexpr std::uint32_t kSmallImageSize = 0x40000;  // the others

// The generic firmware pattern, and the file that must be present beside the images.
inline constexpr std::string_view kGenericPattern{"MPIV*.UPD"};
inline constexpr std::string_view kLoaderFile{"LOADER.UPD"};
// The search for the newest image starts from this stem.
inline constexpr std::string_view kNoImageStem{"mpiv000"};

// The progress bar of the command runs over the whole image in steps of one block.
inline constexpr std::int32_t kProgressRange = 0x80000;

}  // namespace tavix::emergency
