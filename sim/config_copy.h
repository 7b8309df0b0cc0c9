// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One 4096-byte copy of a cable's configuration memory, as the cable keeps it: the
// factory content, the fields a firmware update writes, and the integrity fields.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::sim {

inline constexpr std::size_t kConfigCopySize = 4096;
using ConfigCopy = std::array<std::uint8_t, kConfigCopySize>;

// Offsets inside a copy.
namespace config_offset {
inline constexpr std::size_t kDeviceMarker = 0x000;
inline constexpr std::size_t kAdapterName = 0x002;
inline constexpr std::size_t kAdapterNameWidth = 14;
inline constexpr std::size_t kSerialBaudIndex = 0x131;
inline constexpr std::size_t kBusRateIndex = 0x144;
inline constexpr std::size_t kOptionByte = 0x15D;
inline constexpr std::size_t kOptionBytes = 0x15F;
inline constexpr std::size_t kChecksumA = 0x17E;
inline constexpr std::size_t kBuildStamp = 0x180;  // DDMMYYYYhhmm
inline constexpr std::size_t kVersionDigits = 0x190;
inline constexpr std::size_t kUpdateMarker = 0x1A0;
inline constexpr std::size_t kHardwareType = 0x1A2;
inline constexpr std::size_t kVersionDigits2 = 0x1A8;
inline constexpr std::size_t kLayoutMarker = 0x1F0;
inline constexpr std::size_t kChecksumB = 0x1FE;
inline constexpr std::size_t kFactoryMarker = 0x20A;
inline constexpr std::size_t kCopyCounter = 0xFFE;
}  // namespace config_offset

// What a cable's configuration says about the cable itself.
struct ConfigIdentity {
  std::uint8_t hardwareType = 0xFF;
  unsigned version = 0x100;           // packed digits, 0x105 is 1.05
  std::string buildStamp = "010120240000";
  std::string adapterName;            // empty: the factory name
};

// 16-bit sum starting at 0x8505 over `count` bytes.
std::uint16_t ConfigChecksum(const std::uint8_t* bytes, std::size_t count);
void UpdateChecksums(ConfigCopy& copy);
std::uint16_t ReadWord(const ConfigCopy& copy, std::size_t offset);
void WriteWord(ConfigCopy& copy, std::size_t offset, std::uint16_t value);

// The copy `copyNumber` (1 or 2) of a cable with these facts as a firmware update
// leaves it: factory settings, build stamp, version, hardware type, copy counter.
ConfigCopy BuildConfigCopy(const ConfigIdentity& facts, int copyNumber);

// Puts the settings of a copy back to the factory values, keeping what describes the
// device (option bytes, build stamp and version, hardware type, copy counter).
void ResetToFactory(ConfigCopy& copy);

}  // namespace tavix::sim
