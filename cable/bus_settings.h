// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The MPI/PROFIBUS settings a cable uses on the PLC bus (commands 'G' and 'G' 'W'),
// and the bus settings dialog's values over them: which drop-down entry shows which
// record code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cable/command_frame.h"

namespace tavix {

class CCableLink;

// Record bytes 4 to 11 of the reply and of the write frame.
struct SBusSettingsRecord {
  std::uint8_t usePcConfig = 0xAA;  // 0xFF yes, 0xAA no
  std::uint8_t baud = 0xAA;
  std::uint8_t highestAddress = 126;
  std::uint8_t flags = 0xFF;        // bit 0 clear: the PC is the only master
  std::uint8_t profile = 0xFF;
  std::uint8_t localAddress = 0;
  std::uint8_t protocol = 0xFF;
  std::uint8_t boot = 0xFF;

  std::array<std::uint8_t, 8> Bytes() const;
  static SBusSettingsRecord FromBytes(std::span<const std::uint8_t, 8> bytes);
  bool operator==(const SBusSettingsRecord&) const = default;
};

namespace bus_settings {
inline constexpr std::size_t kReplyBufferSize = 100;
inline constexpr std::size_t kRecordOffset = 4;
inline constexpr std::size_t kRecordSize = 8;
inline constexpr int kMaxLocalAddress = 126;
}  // namespace bus_settings

// 01 55 47 57, the record with every 0x10 doubled, 10 03.
Frame BusSettingsWriteFrame(const SBusSettingsRecord& record);

enum class BusReadResult { kRead, kFailed, kFirmwareTooOld };

// 'G' on an open link. kFailed when sending or receiving failed (message 5057),
// kFirmwareTooOld when the reply does not start 01 55 47 (message 5058).
BusReadResult ReadBusSettings(CCableLink& link, SBusSettingsRecord* record);
// 'G' 'W' on an open link; true when the cable took the frame and answered.
bool WriteBusSettings(CCableLink& link, const SBusSettingsRecord& record);

// One entry of a drop-down list: a text of the string table or a fixed text.
struct SBusChoice {
  int textId;         // 0 for a fixed text
  const char* fixed;  // the text when textId is 0; also what the terminal program takes
  std::uint8_t code;
};

enum class BusList { kBaud, kHighestAddress, kProfile, kProtocol, kBoot };

std::span<const SBusChoice> BusChoices(BusList list);
// The position of a record code in a list; none for a code outside it.
std::optional<int> BusPositionOf(BusList list, std::uint8_t code);
// The entry's text in the language of the offset.
std::string BusChoiceText(const SBusChoice& choice, int languageOffset);

// The dialog's values. A list position of -1 means no selection: the record then
// keeps the byte it was read with.
class CBusSettingsModel {
 public:
  bool usePcConfig = false;
  int baudPosition = -1;
  int highestPosition = -1;
  bool onlyMaster = false;
  int profilePosition = 0;
  int localAddress = 0;
  int protocolPosition = -1;
  int bootPosition = -1;

  // Takes a record read from the cable. The text ids of the codes it could not show
  // (5059 for the baud rate, 5060 for the highest station address), in that order.
  std::vector<int> Load(const SBusSettingsRecord& record);
  // The record to write: the read one with the values put in.
  SBusSettingsRecord Record() const;
  bool LocalAddressValid() const { return localAddress >= 0 && localAddress <= bus_settings::kMaxLocalAddress; }
  const SBusSettingsRecord& ReadRecord() const { return read_; }

 private:
  SBusSettingsRecord read_;
};

}  // namespace tavix
