// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte offsets inside one 4096-byte configuration copy of an adapter, and where the two
// copies are reached in the device's memory. 16-bit values are stored low byte first.
// Every field of a copy is named here; sizes are in bytes.
#include <cstddef>
#include <cstdint>

#include "cable/link_protocol.h"

namespace tavix::config {

inline constexpr std::size_t kCopySize = 0x1000;
// Copies are read and written in configuration blocks, from the copy's base.
inline constexpr std::size_t kBlockSize = link::kConfigBlockSize;

// ---- Where the copies are ----

// Loader block write (loader command 0x80, 24-bit address).
inline constexpr std::uint32_t kCopy1LoaderWrite = 0x003000;
inline constexpr std::uint32_t kCopy2LoaderWrite = 0x007000;
// Loader block read (loader command 0x40, 24-bit address).
inline constexpr std::uint32_t kCopy1LoaderRead = 0x083000;
inline constexpr std::uint32_t kCopy2LoaderRead = 0x087000;
// Block read through the running firmware ('R', 32-bit address). Copy 1 is also seen at
// kCopy1FirmwareReadLow.
inline constexpr std::uint32_t kCopy1FirmwareRead = 0x00083000;
inline constexpr std::uint32_t kCopy1FirmwareReadLow = 0x00003000;
inline constexpr std::uint32_t kCopy2FirmwareRead = 0x00087000;

// ---- Field layout of one copy ----

// 0xAA in copies of the adapters whose hardware type is 0xFE or 0xEF, else 0xFF.
inline constexpr std::size_t kDeviceMarker = 0x000;
inline constexpr std::uint8_t kDeviceMarkerSet = 0xAA;
inline constexpr std::size_t kFixedFF001 = 0x001;
// Adapter name, padded with zero bytes.
inline constexpr std::size_t kAdapterName = 0x002;
inline constexpr std::size_t kAdapterNameSize = 14;
// Access protection: administrator's name (8 bytes), scrambled passwords, callback
// numbers, the two user entries.
inline constexpr std::size_t kAccessStore = 0x010;
inline constexpr std::size_t kAccessStoreSize = 144;
inline constexpr std::size_t kAdministratorName = 0x010;
inline constexpr std::size_t kAdministratorNameSize = 8;
inline constexpr std::size_t kZero0A0 = 0x0A0;
inline constexpr std::size_t kRedialCount = 0x0A1;         // 1 byte
inline constexpr std::size_t kRedialDelay = 0x0A2;         // 16-bit, seconds
inline constexpr std::size_t kUnusedWord0A4 = 0x0A4;       // 60; not read or edited by the program
inline constexpr std::size_t kZeroWord0A6 = 0x0A6;
inline constexpr std::size_t kModemInit = 0x0A8;           // zero-terminated
inline constexpr std::size_t kModemInitSize = 72;
inline constexpr std::size_t kDialPrefix = 0x0F0;          // zero-terminated, e.g. "ATX3DT"
inline constexpr std::size_t kDialPrefixSize = 40;
// Zero-terminated; each '+' of the escape sequence is stored as kEscapeMarker.
inline constexpr std::size_t kHangUp = 0x118;
inline constexpr std::size_t kHangUpSize = 20;
inline constexpr std::uint8_t kEscapeMarker = 0xAB;
// The serial area's payload as the serial page saves it.
inline constexpr std::size_t kSerialArea = 0x12C;
inline constexpr std::size_t kSerialAreaSize = 8;
inline constexpr std::size_t kSerialBaudIndex = 0x131;
inline constexpr std::size_t kSerialParityCode = 0x132;
inline constexpr std::size_t kUnusedWord134 = 0x134;       // 5000; not read or edited by the program
inline constexpr std::size_t kUnusedWord136 = 0x136;       // 4000; not read or edited by the program
// The network area's payload as the network page saves it.
inline constexpr std::size_t kNetworkArea = 0x138;
inline constexpr std::size_t kNetworkAreaSize = 32;
inline constexpr std::size_t kBusRateIndex = 0x144;
inline constexpr std::uint8_t kHighestBusRateIndex = 12;  // "Automatik"; larger values mean it too
inline constexpr std::size_t kZeroWord158 = 0x158;
inline constexpr std::size_t kFixedFF15A = 0x15A;          // 3 bytes
// Device option bytes that a firmware update carries over from the running copy.
inline constexpr std::size_t kDeviceOption = 0x15D;
inline constexpr std::size_t kFixedFF15E = 0x15E;
inline constexpr std::size_t kDeviceOptions = 0x15F;
inline constexpr std::size_t kDeviceOptionsSize = 6;
inline constexpr std::size_t kDeviceOptionsKeptSize = 3;   // 0x15F..0x161 kept by the factory writer
inline constexpr std::size_t kFixedFF165 = 0x165;          // 25 bytes

// Checksum A guards 0x000..0x17D and is stored at 0x17E.
inline constexpr std::size_t kChecksumAStart = 0x000;
inline constexpr std::size_t kChecksumA = 0x17E;
// Checksum B guards 0x180..0x1FD and is stored at 0x1FE.
inline constexpr std::size_t kChecksumBStart = 0x180;
inline constexpr std::size_t kChecksumB = 0x1FE;

// Firmware build date and time as twelve digits DDMMYYYYhhmm.
inline constexpr std::size_t kBuildDate = 0x180;
inline constexpr std::size_t kBuildDateSize = 12;
inline constexpr std::size_t kSpaces18C = 0x18C;           // 4 spaces
// The firmware version as four hexadecimal digit characters, in two places.
inline constexpr std::size_t kVersionDigits = 0x190;
inline constexpr std::size_t kVersionDigits2 = 0x1A8;
inline constexpr std::size_t kVersionDigitsSize = 4;
inline constexpr std::size_t kFixedFF194 = 0x194;          // 12 bytes
// 0xEE once a firmware update wrote the copy.
inline constexpr std::size_t kUpdateMarker = 0x1A0;
inline constexpr std::uint8_t kUpdateMarkerSet = 0xEE;
inline constexpr std::size_t kForcedFF1A1 = 0x1A1;         // forced to 0xFF by the factory writer
inline constexpr std::size_t kHardwareType = 0x1A2;
inline constexpr std::size_t kForcedFF1A3 = 0x1A3;         // 5 bytes, forced to 0xFF by the factory writer
inline constexpr std::size_t kFixedFF1AC = 0x1AC;          // 68 bytes
inline constexpr std::size_t kLayoutMarker = 0x1F0;
inline constexpr std::uint16_t kLayoutMarkerValue = 0x5555;
inline constexpr std::size_t kFixedFF1F2 = 0x1F2;          // 12 bytes

inline constexpr std::size_t kZero200 = 0x200;
inline constexpr std::size_t kFixedFF201 = 0x201;          // 9 bytes
// 0xAA after factory defaults; carried over by a firmware update.
inline constexpr std::size_t kFactoryMarker = 0x20A;
inline constexpr std::size_t kFixedFF20B = 0x20B;
inline constexpr std::size_t kZeroText20C = 0x20C;         // "0" and three spaces
inline constexpr std::size_t kFixedFF210 = 0x210;          // 4 bytes
inline constexpr std::size_t kDeviceSettings214 = 0x214;   // factory values only
inline constexpr std::size_t kDeviceSettings214Size = 12;
// Eight slots of 32 bytes: 16 bytes 0xFF, then 16 spaces.
inline constexpr std::size_t kSlots220 = 0x220;
inline constexpr std::size_t kSlotSize = 32;
inline constexpr std::size_t kSlotCount = 8;
inline constexpr std::size_t kFixedFF320 = 0x320;          // 224 bytes
inline constexpr std::size_t kZeros400 = 0x400;            // 26 bytes
inline constexpr std::size_t kFixedFF41A = 0x41A;          // 70 bytes
inline constexpr std::size_t kGprsHost = 0x460;            // zero-terminated
inline constexpr std::size_t kGprsHostSize = 64;
inline constexpr std::size_t kGprsUser = 0x4A0;            // zero-terminated
inline constexpr std::size_t kGprsUserSize = 16;
inline constexpr std::size_t kGprsPassword = 0x4B0;        // zero-terminated
inline constexpr std::size_t kGprsPasswordSize = 16;
inline constexpr std::size_t kNtpServer = 0x4C0;           // zero-terminated
inline constexpr std::size_t kNtpServerSize = 64;
inline constexpr std::size_t kFixed500 = 0x500;            // 0x08, 0x00, 0x01
inline constexpr std::size_t kZeros503 = 0x503;            // 18 bytes
// Four text slots, each 32 spaces and a zero byte.
inline constexpr std::size_t kTextSlots515 = 0x515;
inline constexpr std::size_t kTextSlotSize = 33;
inline constexpr std::size_t kTextSlotCount = 4;
// The first 96 payload bytes of the GSM area.
inline constexpr std::size_t kGsmArea = 0x599;
inline constexpr std::size_t kGsmAreaSize = 96;
inline constexpr std::size_t kZeros5F9 = 0x5F9;            // 3 bytes
inline constexpr std::size_t kFixedFF5FC = 0x5FC;          // 2054 bytes
// The internet/mail area's payload: six texts of 32, 32, 64, 64, 32, 32 bytes.
inline constexpr std::size_t kInternetArea = 0xE02;
inline constexpr std::size_t kInternetAreaSize = 256;
// Device settings words at 0xF00, 0xF02 and 0xF04, carried over by a firmware update.
inline constexpr std::size_t kDeviceSettingsWords = 0xF00;
inline constexpr std::size_t kDeviceSettingsWordsSize = 6;
inline constexpr std::size_t kDeviceSettingsF02 = 0xF02;   // factory values only
inline constexpr std::size_t kDeviceSettingsF02Size = 14;
inline constexpr std::size_t kSpacesF10 = 0xF10;           // 16 spaces
inline constexpr std::size_t kFixedF20 = 0xF20;            // 0xFF, 0xFF, 0x00, 0xFF
inline constexpr std::size_t kZerosF24 = 0xF24;            // 10 bytes
inline constexpr std::size_t kFixedFFF2E = 0xF2E;          // 4 bytes
inline constexpr std::size_t kSpacesF32 = 0xF32;           // 8 spaces
inline constexpr std::size_t kFixedFFF3A = 0xF3A;          // 135 bytes
inline constexpr std::size_t kZeroFC1 = 0xFC1;
inline constexpr std::size_t kFixedFFFC2 = 0xFC2;          // 3 bytes
inline constexpr std::size_t kZeroFC5 = 0xFC5;
inline constexpr std::size_t kFixedFFFC6 = 0xFC6;          // 56 bytes
// Copy counter: 1 in copy 1 and 2 in copy 2 after a firmware update.
inline constexpr std::size_t kCopyCounter = 0xFFE;

// ---- The blocks the configured bus rate is read from ----

// The block with the bus rate index and the block with the copy counter.
inline constexpr std::size_t kBusRateBlock = 0x100;
inline constexpr std::size_t kCopyCounterBlock = 0xF80;

}  // namespace tavix::config
