// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the cable's loaders put things: the stub in RAM, the RAM loader window, the
// flash of each kind and the configuration copies inside it, and the kind-1 block
// transfer. Facts of the device, shared by the loader modes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavix::sim::loader_map {

// The boot loader takes one block of code at this RAM address and starts it there.
inline constexpr std::uint32_t kStubAddress = 0x00F61C;
inline constexpr std::size_t kStubSize = 128;
// The code the boot loader expects there; anything else would crash the processor.
extern const std::array<std::uint8_t, kStubSize> kStub;

// The RAM loader image is 0x3000 bytes; bytes 0x200 and up are sent, scrambled, to
// RamLoaderWindow(kind) + offset, and it is started at kRamLoaderStart.
inline constexpr std::uint32_t kRamLoaderSize = 0x3000;
inline constexpr std::uint32_t kRamLoaderStart = 0x000200;
inline constexpr std::size_t kRamLoaderTagOffset = 0x200;
inline constexpr char kRamLoaderTag[] = "RAMLOADER";
// The loader parameter block the program puts into the RAM loader.
inline constexpr std::size_t kLoaderParamsOffset = 0x2FD8;
inline constexpr std::size_t kLoaderParamsSize = 22;
// 24-bit address of RAM loader byte 0 (its first sent byte is at + kRamLoaderStart).
std::uint32_t RamLoaderWindow(int kind);

// Start command address of the firmware.
inline constexpr std::uint32_t kFirmwareStart = 0x000000;
// Loader command 0x02 carries its section descriptor to this address.
inline constexpr std::uint32_t kSectionDescriptorAddress = 0x010000;
namespace descriptor {
inline constexpr std::size_t kAddress = 0;  // 4 bytes, least significant first
inline constexpr std::size_t kLength = 4;   // 4 bytes, least significant first
inline constexpr std::size_t kTag = 8;      // 16 bytes: the image's bytes at 0x3FFF0
inline constexpr std::size_t kTagSize = 16;
}  // namespace descriptor

// Flash of a kind in bytes (kind 1 128 KiB, kinds 2, 3, 7 256 KiB, kinds 4, 5, 6, 8
// 512 KiB); programmed in blocks of kBlockSize.
std::uint32_t FlashSize(int kind);
inline constexpr std::uint32_t kBlockSize = 128;
// The boot loader's own region, and the block of it that holds the boot identity.
inline constexpr std::uint32_t kBootRegionSize = 0x3000;
// Kinds 2 to 8 keep their configuration copies in flash; the loaders take them
// scrambled and store them plain.
bool IsConfigOffset(int kind, std::uint32_t offset);

// The kind-1 loader: two bytes with the number of the last block (most significant
// first), then blocks of three address bytes, 128 data bytes and the 16-bit sum of the
// data bytes, most significant byte first.
inline constexpr std::size_t kKind1HeaderSize = 2;
inline constexpr std::size_t kKind1BlockSize = 3 + kBlockSize + 2;

// Where the firmware keeps its version tag "FW<K> V<d.dd>": the last 16 bytes of the
// kind's flash, and at 0x3FFF0, the bytes every section descriptor carries.
inline constexpr std::uint32_t kDescriptorTagOffset = 0x3FFF0;
inline constexpr std::size_t kVersionTagSize = 16;

}  // namespace tavix::sim::loader_map
