// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every byte value, time-out, pause and retry count of the cable link, in one place.
#include <cstddef>
#include <cstdint>

namespace tavix::link {

// Control bytes of the command protocol.
inline constexpr std::uint8_t kStx = 0x02;  // start request of the sender
inline constexpr std::uint8_t kDle = 0x10;  // positive answer; inside a frame the escape byte
inline constexpr std::uint8_t kEtx = 0x03;  // end of frame, always after a DLE
inline constexpr std::uint8_t kNak = 0x21;  // '!': busy, or bad block check

// First bytes of a command frame.
inline constexpr std::uint8_t kServiceCable = 0x01;          // the 'U' cable commands
inline constexpr std::uint8_t kServiceParameterArea = 0x03;  // TeleService parameter areas
inline constexpr std::uint8_t kCommandPrefix = 0x55;         // 'U'

// Command letters of the 'U' commands.
inline constexpr std::uint8_t kCmdVersion = 'V';
inline constexpr std::uint8_t kCmdReadMemory = 'R';
inline constexpr std::uint8_t kCmdRestart = '!';
inline constexpr std::uint8_t kCmdFactoryDefaults = 'E';
inline constexpr std::uint8_t kCmdErrorLog = 'C';
inline constexpr std::uint8_t kCmdBusSettings = 'G';
inline constexpr std::uint8_t kCmdFunctionParameters = 'F';
inline constexpr std::uint8_t kCmdModem = 'M';

// Loader protocol: answer bytes and codes.
inline constexpr std::uint8_t kLoaderAck = 0x06;
inline constexpr std::uint8_t kLoaderNak = '!';
inline constexpr std::uint8_t kLoaderRestartGreeting = 'h';  // a device that restarted greets with it
inline constexpr std::uint8_t kBootRequest = 'b';            // keeps a greeting loader in the loader
inline constexpr std::uint8_t kLoaderProgramFlash = 0x01;    // 128 bytes into flash
inline constexpr std::uint8_t kLoaderBeginSection = 0x02;    // data block describes the section
inline constexpr std::uint8_t kLoaderStart = 0x04;           // start the code at the address
inline constexpr std::uint8_t kLoaderCode08 = 0x08;          // understood by the loader, sent by no caller
inline constexpr std::uint8_t kLoaderCode10 = 0x10;          // understood by the loader, sent by no caller
inline constexpr std::uint8_t kLoaderCode20 = 0x20;          // understood by the loader, sent by no caller
inline constexpr std::uint8_t kLoaderRead = 0x40;            // read 128 bytes; also the code of a reply frame
inline constexpr std::uint8_t kLoaderWriteMemory = 0x80;     // 128 bytes of RAM or configuration memory

// The kind-1 block loader: the transfer opens with the number of the last 128-byte
// block, high byte first; then blocks of three address bytes, 128 data bytes and the
// 16-bit sum of the data, each answered with one byte.
inline constexpr std::uint8_t kKind1LastBlockHigh = 0x03;
inline constexpr std::uint8_t kKind1LastBlockLow = 0xFF;
inline constexpr std::uint8_t kKind1Ack = 0x06;
inline constexpr std::uint8_t kKind1Restarted = 'S';  // the cable restarted and greets
inline constexpr std::uint8_t kRamLoaderGo = 'n';     // answers the RAM loader's greeting

// Sizes.
inline constexpr std::size_t kLoaderDataSize = 128;
inline constexpr std::size_t kLoaderAddressSize = 3;
inline constexpr std::size_t kLoaderSumSize = 2;
inline constexpr std::size_t kConfigBlockSize = 128;
inline constexpr std::size_t kConfigImageSize = 4096;
inline constexpr std::size_t kBootIdentitySize = 16;
inline constexpr std::size_t kReplyBufferSize = 512;      // 'V' and 'R' replies
inline constexpr std::size_t kModemFrameCapacity = 128;   // the whole 'M' request frame
inline constexpr std::size_t kModemHeaderSize = 7;        // repeated at the start of the reply

// Offsets in replies as ReceiveFrame stores them.
inline constexpr std::size_t kReadReplyDataOffset = 7;       // the 128 bytes of an 'R' reply
inline constexpr std::size_t kHardwareTypeReplyOffset = 41;  // memory 0x31A2 in the reply to 'R' 0x3180
inline constexpr std::size_t kVersionMarkerOffset = 2;       // 'H' marks an extended version reply
inline constexpr std::size_t kVersionOffset = 3;             // "1.23" of a plain reply
inline constexpr std::size_t kExtendedVersionOffset = 4;     // "1.23" of an extended reply
inline constexpr std::size_t kModemAnswerOffset = 7;

// Memory addresses.
inline constexpr std::uint32_t kHardwareTypeBlock = 0x3180;
inline constexpr std::uint32_t kBootIdentityBlock = 0xFF802F80;
inline constexpr std::size_t kBootIdentityOffset = 112;  // memory 0xFF802FF0 in that block
inline constexpr std::uint32_t kConfigImageAddress = 0x3000;
// The loaders' block read serves the first configuration copy here.
inline constexpr std::uint32_t kLoaderConfigCopy1 = 0x083000;
inline constexpr int kLoaderReadReplyMs = 1000;

// Time-outs in milliseconds.
inline constexpr int kHandshakeTimeoutMs = 2000;       // DLE after STX, final DLE, STX of a reply
inline constexpr int kReplyByteTimeoutMs = 1000;       // every further byte of a reply
inline constexpr int kGreetingFirstByteTimeoutMs = 30000;
inline constexpr int kGreetingByteTimeoutMs = 2000;
inline constexpr int kLoaderSetupTimeoutMs = 2000;     // set before a loader frame goes out
inline constexpr int kLoaderDrainTimeoutMs = 100;      // draining after a failed loader attempt
inline constexpr int kLoaderSendAnswerTimeoutMs = 20000;
inline constexpr int kFinishStartReplyTimeoutMs = 2000;

// Pauses in milliseconds.
inline constexpr int kLoaderAnswerPauseMs = 20;   // after a loader ACK or NAK
inline constexpr int kBootRequestLeadMs = 100;
inline constexpr int kBootRequestTrailMs = 10;
inline constexpr int kModemRetryPauseStepMs = 10000;  // 10, 20, 30 s between modem receives

// Attempts.
inline constexpr int kSendFrameRetries = 3;    // a frame is offered at most four times
inline constexpr int kLoaderAttempts = 3;
inline constexpr int kModemReceiveAttempts = 3;
inline constexpr int kRestartGreetingTailBytes = 5;  // dropped after an 'h' during a loader frame

}  // namespace tavix::link
