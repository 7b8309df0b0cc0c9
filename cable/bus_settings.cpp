// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/bus_settings.h"

#include <algorithm>
#include <array>

#include "cable/cable_link.h"
#include "cable/link_protocol.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

constexpr std::uint8_t kWrite = 'W';
constexpr std::uint8_t kUsePc = 0xFF;
constexpr std::uint8_t kNotUsePc = 0xAA;
constexpr std::uint8_t kOnlyMasterBit = 0x01;  // clear: the PC is the only master
constexpr int kAutomaticText = text_ids::kAutomatic;
constexpr int kFromPcText = text_ids::kFromPc;

// Positions are not codes: the two special entries come first and code 7 is absent, so "750K" sits
// at position 9 with code 8.
constexpr std::array<SBusChoice, 13> kBaud{{
    {kAutomaticText, "auto", 0xAA}, {kFromPcText, "pc", 0xFF}, {0, "9K6", 0}, {0, "19K2", 1},
    {0, "187K5", 2}, {0, "500K", 3}, {0, "1M5", 4}, {0, "45K45", 5}, {0, "93K75", 6},
    {0, "750K", 8}, {0, "3M", 9}, {0, "6M", 10}, {0, "12M", 11},
}};
constexpr std::array<SBusChoice, 4> kHighest{{{0, "15", 15}, {0, "31", 31}, {0, "63", 63}, {0, "126", 126}}};
constexpr std::array<SBusChoice, 4> kProfile{{{0, "MPI", 0xFF}, {0, "DP", 0xAA}, {0, "DP/FMS", 0x55}, {0, "Standard", 0x00}}};
constexpr std::array<SBusChoice, 3> kProtocol{{{kAutomaticText, "auto", 0xFF}, {0, "V5.1", 0x55}, {0, "V5.0", 0xAA}}};
constexpr std::array<SBusChoice, 3> kBoot{{{kAutomaticText, "auto", 0xFF}, {0, "MPI/Profibus", 0xAA}, {0, "PPI MMaster", 0x88}}};

// The code of a position, or the byte as read when nothing is selected.
std::uint8_t CodeAt(BusList list, int position, std::uint8_t asRead) {
  const std::span<const SBusChoice> choices = BusChoices(list);
  if (position < 0 || static_cast<std::size_t>(position) >= choices.size()) return asRead;
  return choices[static_cast<std::size_t>(position)].code;
}

}  // namespace

// The order here must mirror FromBytes, since both define the byte layout on the wire.
std::array<std::uint8_t, 8> SBusSettingsRecord::Bytes() const {
  return {usePcConfig, baud, highestAddress, flags, profile, localAddress, protocol, boot};
}

SBusSettingsRecord SBusSettingsRecord::FromBytes(std::span<const std::uint8_t, 8> b) {
  return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

Frame BusSettingsWriteFrame(const SBusSettingsRecord& record) {
  // The record goes in raw after the 'W'; the doubling of 0x10 belongs to the framing, not to this
  // function.
  std::vector<std::uint8_t> parameters{kWrite};
  const std::array<std::uint8_t, 8> bytes = record.Bytes();
  parameters.insert(parameters.end(), bytes.begin(), bytes.end());
  return CableCommandFrame(link::kCmdBusSettings, parameters);
}

BusReadResult ReadBusSettings(CCableLink& link, SBusSettingsRecord* record) {
  if (!link.SendFrame(ReadBusSettingsFrame())) return BusReadResult::kFailed;
  std::array<std::uint8_t, bus_settings::kReplyBufferSize> reply{};
  const int stored = link.ReceiveFrame(reply);
  if (stored <= 0) return BusReadResult::kFailed;
  // An answer with another prefix is still an answer, so it is reported apart from a failed
  // transfer. The caller's record is written only after this check passes.
  if (reply[0] != link::kServiceCable || reply[1] != link::kCommandPrefix || reply[2] != link::kCmdBusSettings) {
    return BusReadResult::kFirmwareTooOld;
  }
  *record = SBusSettingsRecord::FromBytes(
      std::span<const std::uint8_t, 8>(reply.data() + bus_settings::kRecordOffset, bus_settings::kRecordSize));
  return BusReadResult::kRead;
}

bool WriteBusSettings(CCableLink& link, const SBusSettingsRecord& record) {
  if (!link.SendFrame(BusSettingsWriteFrame(record))) return false;
  std::array<std::uint8_t, bus_settings::kReplyBufferSize> reply{};
  // Any non-empty answer counts as success; its bytes are not examined.
  return link.ReceiveFrame(reply) > 0;
}

// The spans point at constants with static lifetime, so callers may keep them.
std::span<const SBusChoice> BusChoices(BusList list) {
  switch (list) {
    case BusList::kBaud: return kBaud;
    case BusList::kHighestAddress: return kHighest;
    case BusList::kProfile: return kProfile;
    case BusList::kProtocol: return kProtocol;
    case BusList::kBoot: return kBoot;
  }
  // Reached only for a value outside the enumeration. The empty list makes lookups find nothing
  // and CodeAt return the byte as read.
  return {};
}

// Codes are unique within each list, so CodeAt on the returned position gives the same code back.
std::optional<int> BusPositionOf(BusList list, std::uint8_t code) {
  const std::span<const SBusChoice> choices = BusChoices(list);
  const auto found = std::find_if(choices.begin(), choices.end(), [code](const SBusChoice& c) { return c.code == code; });
  if (found == choices.end()) return std::nullopt;
  return static_cast<int>(found - choices.begin());
}

std::string BusChoiceText(const SBusChoice& choice, int languageOffset) {
  return choice.textId != 0 ? LoadTextFor(choice.textId, languageOffset) : std::string(choice.fixed);
}

// An unlisted code leaves its position as it was. On a fresh model an unknown baud code therefore
// stays at -1, and Record writes the original byte back.
std::vector<int> CBusSettingsModel::Load(const SBusSettingsRecord& record) {
  read_ = record;
  std::vector<int> unreadable;
  if (record.usePcConfig == kUsePc) usePcConfig = true;
  if (record.usePcConfig == kNotUsePc) usePcConfig = false;
  if (std::optional<int> p = BusPositionOf(BusList::kBaud, record.baud)) {
    baudPosition = *p;
  } else {
    unreadable.push_back(text_ids::kBusBaudUnreadable);
  }
  if (std::optional<int> p = BusPositionOf(BusList::kHighestAddress, record.highestAddress)) {
    highestPosition = *p;
  } else {
    unreadable.push_back(text_ids::kBusAddressUnreadable);
  }
  // The bit is inverted: flags 0xFE gives true, 0xFF gives false.
  onlyMaster = (record.flags & kOnlyMasterBit) == 0;
  if (std::optional<int> p = BusPositionOf(BusList::kProfile, record.profile)) profilePosition = *p;
  localAddress = record.localAddress;
  if (std::optional<int> p = BusPositionOf(BusList::kProtocol, record.protocol)) protocolPosition = *p;
  if (std::optional<int> p = BusPositionOf(BusList::kBoot, record.boot)) bootPosition = *p;
  return unreadable;
}

SBusSettingsRecord CBusSettingsModel::Record() const {
  // Starting from the read record supplies the flag bits this model does not interpret.
  SBusSettingsRecord record = read_;
  record.usePcConfig = usePcConfig ? kUsePc : kNotUsePc;
  record.baud = CodeAt(BusList::kBaud, baudPosition, read_.baud);
  record.highestAddress = CodeAt(BusList::kHighestAddress, highestPosition, read_.highestAddress);
  // Only bit 0 changes: 0xFF becomes 0xFE when the PC is the only master.
  record.flags = onlyMaster ? static_cast<std::uint8_t>(read_.flags & ~kOnlyMasterBit)
                            : static_cast<std::uint8_t>(read_.flags | kOnlyMasterBit);
  record.profile = CodeAt(BusList::kProfile, profilePosition, read_.profile);
  // Clamping comes before narrowing, so 300 becomes 126 instead of wrapping to 44.
  record.localAddress = static_cast<std::uint8_t>(std::clamp(localAddress, 0, bus_settings::kMaxLocalAddress));
  record.protocol = CodeAt(BusList::kProtocol, protocolPosition, read_.protocol);
  record.boot = CodeAt(BusList::kBoot, bootPosition, read_.boot);
  return record;
}

}  // namespace tavix
