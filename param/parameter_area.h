// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The TeleService parameter areas: groups of settings that the running firmware hands
// out on a query and takes back on a save. Each page asks for one area; this is where
// the frames and the reply rules of all areas live.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavix {

class CCableLink;

enum class ParameterArea { kModem, kSerial, kNetwork, kAccess, kInternetMail, kGsm };

struct SParameterAreaInfo {
  std::uint8_t queryCode;     // even
  std::uint8_t saveCode;      // query code + 1
  std::size_t payloadSize;
  std::uint8_t lengthHigh;    // save frame bytes 2 and 3
  std::uint8_t lengthLow;
  // A reply is taken when its status byte is 0, or, for the areas that name one, when
  // it starts with 0x03 and this code.
  std::optional<std::uint8_t> replyCode;
};

const SParameterAreaInfo& AreaInfo(ParameterArea area);

namespace area_frame {
inline constexpr std::size_t kHeaderSize = 5;          // 0x03, code, two length bytes, 0x00
inline constexpr std::size_t kTrailerSize = 2;         // 0x10, 0x03
inline constexpr std::size_t kReplyCode = 1;
inline constexpr std::size_t kReplyStatus = 2;
inline constexpr std::size_t kReplyPayload = 5;
// Large enough for the longest area reply with room to spare.
inline constexpr std::size_t kReplyBufferSize = 1024;
}  // namespace area_frame

// 0x03, query code, 0x00, 0x00, 0x00, 0x10, 0x03.
std::vector<std::uint8_t> AreaQueryFrame(ParameterArea area);
// 0x03, save code, length bytes, 0x00, payload with every 0x10 doubled, 0x10, 0x03. None when the payload is not exactly the area's size.
std::optional<std::vector<std::uint8_t>> AreaSaveFrame(ParameterArea area, std::span<const std::uint8_t> payload);

// A reply as the link's frame receive stored it.
class CAreaReply {
 public:
  CAreaReply() = default;
  CAreaReply(ParameterArea area, std::span<const std::uint8_t> stored) : area_(area), stored_(stored) {}

  std::uint8_t Code() const { return ByteAt(area_frame::kReplyCode); }
  std::uint8_t Status() const { return ByteAt(area_frame::kReplyStatus); }
  // The payload in the layout of the area's save payload; shorter when the reply was.
  std::span<const std::uint8_t> Payload() const;
  // Whether a page takes the payload: status 0 for the modem, serial, network and
  // access areas; byte 0 = 0x03 and the area's reply code for the internet/mail and GSM
  // areas, and for the GSM area a payload that does not begin with "ERROR". Never a
  // reply whose payload is shorter than the area's.
  bool Accepted() const;

 private:
  std::uint8_t ByteAt(std::size_t i) const { return i < stored_.size() ? stored_[i] : 0; }

  ParameterArea area_ = ParameterArea::kModem;
  std::span<const std::uint8_t> stored_;
};

// Sends the query on an open link and receives the reply into `buffer`. The number of
// stored bytes; 0 when sending or receiving failed.
int QueryArea(CCableLink& link, ParameterArea area, std::span<std::uint8_t> buffer);
// Sends the save frame and receives the reply, which is not examined. False when the
// payload has the wrong size or sending or receiving failed.
bool SaveArea(CCableLink& link, ParameterArea area, std::span<const std::uint8_t> payload);

}  // namespace tavix
