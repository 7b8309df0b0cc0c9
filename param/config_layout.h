#pragma once
// Byte offsets inside one 4096-byte configuration copy of an adapter. 16-bit values
// are stored low byte first.
#include <cstddef>
#include <cstdint>

namespace tavix::config {

inline constexpr std::size_t kCopySize = 0x1000;

// 0xAA in copies of the adapters whose hardware type is 0xFE or 0xEF, else 0xFF.
inline constexpr std::size_t kDeviceMarker = 0x000;
inline constexpr std::uint8_t kDeviceMarkerSet = 0xAA;

// Checksum A guards 0x000..0x17D and is stored at 0x17E.
inline constexpr std::size_t kChecksumAStart = 0x000;
inline constexpr std::size_t kChecksumA = 0x17E;
// Checksum B guards 0x180..0x1FD and is stored at 0x1FE.
inline constexpr std::size_t kChecksumBStart = 0x180;
inline constexpr std::size_t kChecksumB = 0x1FE;

// Device option bytes that a firmware update carries over from the running copy.
inline constexpr std::size_t kDeviceOption = 0x15D;
inline constexpr std::size_t kDeviceOptions = 0x15F;
inline constexpr std::size_t kDeviceOptionsSize = 6;

// Firmware build date and time as twelve digits DDMMYYYYhhmm.
inline constexpr std::size_t kBuildDate = 0x180;
inline constexpr std::size_t kBuildDateSize = 12;

// The firmware version as four hexadecimal digit characters, in two places.
inline constexpr std::size_t kVersionDigits = 0x190;
inline constexpr std::size_t kVersionDigits2 = 0x1A8;
inline constexpr std::size_t kVersionDigitsSize = 4;

// 0xEE once a firmware update wrote the copy.
inline constexpr std::size_t kUpdateMarker = 0x1A0;
inline constexpr std::uint8_t kUpdateMarkerSet = 0xEE;

inline constexpr std::size_t kHardwareType = 0x1A2;

inline constexpr std::size_t kLayoutMarker = 0x1F0;
inline constexpr std::uint16_t kLayoutMarkerValue = 0x5555;

// 0xAA after factory defaults; carried over by a firmware update.
inline constexpr std::size_t kFactoryMarker = 0x20A;

// Device settings words at 0xF00, 0xF02 and 0xF04, carried over by a firmware update.
inline constexpr std::size_t kDeviceSettingsWords = 0xF00;
inline constexpr std::size_t kDeviceSettingsWordsSize = 6;

// Copy counter: 1 in copy 1 and 2 in copy 2 after a firmware update.
inline constexpr std::size_t kCopyCounter = 0xFFE;

}  // namespace tavix::config
