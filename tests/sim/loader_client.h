// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's side of the loader protocols, written for the tests from the protocol
// description alone: loader frames, the stub, the RAM loader transfer, section
// descriptors and kind-1 blocks, all built by hand.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device_client.h"

namespace tavix::simtest {

inline constexpr std::uint8_t ACK = 0x06;
inline constexpr std::uint8_t kProgram = 0x01;
inline constexpr std::uint8_t kSection = 0x02;
inline constexpr std::uint8_t kStart = 0x04;
inline constexpr std::uint8_t kRead = 0x40;
inline constexpr std::uint8_t kWrite = 0x80;
inline constexpr std::uint32_t kStubAddress = 0x00F61C;
inline constexpr std::uint32_t kDescriptorAddress = 0x010000;
inline constexpr std::size_t kBlock = 128;

// Code, three address bytes (most significant first), the data, and the 16-bit sum of
// all of them, most significant byte first.
Bytes LoaderFrameLine(std::uint8_t code, std::uint32_t address, const Bytes& data = {});

// Writes a loader frame and returns the answer byte, if one comes within `timeout`.
std::optional<std::uint8_t> Transact(CTestPort& port, std::uint8_t code, std::uint32_t address,
                                     const Bytes& data = {}, milliseconds timeout = kAnswerDue);

// 128 bytes of `image` from `offset`.
Bytes BlockOf(const Bytes& image, std::uint32_t offset);

// The stub block the boot loader runs at 0x00F61C.
extern const Bytes kStubBlock;

// Address, length (both least significant byte first), the 16 image bytes at 0x3FFF0,
// zeros.
Bytes SectionDescriptor(std::uint32_t address, std::uint32_t length, const Bytes& image);

// 24-bit address of RAM loader byte 0: 0xF00000 for kind 4, 0xF80000 for the others.
std::uint32_t RamLoaderWindow(int kind);

// A RAM loader file with the baud setting `baudSetting` in its parameter block, scrambled:
// what the program sends from offset 0x200 on.
Bytes PreparedRamLoader(int kind, std::uint16_t baudSetting);

// Restart frame, the greeting (`greetingLength` bytes), 'b'. Empty when all went well,
// else what failed.
std::string EnterHeldLoader(CTestPort& port, std::size_t greetingLength);

// From the held boot loader to the flash loader's 'n': stub, RAM loader, start, greeting.
std::string StartFlashLoader(CTestPort& port, int kind, const Bytes& preparedRamLoader,
                             const std::string& greeting = "1.00");

// One section: its begin and every block, each acknowledged.
std::string BurnSection(CTestPort& port, std::uint32_t address, std::uint32_t length, const Bytes& image);

// A kind-1 block: three address bytes, 128 image bytes, the sum of those 128 bytes.
Bytes Kind1Block(std::uint32_t address, const Bytes& image);

}  // namespace tavix::simtest
