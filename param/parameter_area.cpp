// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/parameter_area.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "cable/cable_link.h"
#include "cable/command_frame.h"
#include "cable/link_protocol.h"

namespace tavix {
namespace {

constexpr std::uint8_t kInternetReplyCode = 0xFC;
constexpr std::uint8_t kGsmReplyCode = 0xFE;
constexpr std::string_view kGsmRefusal = "ERROR";

const SParameterAreaInfo kModem{0x02, 0x03, 80, 0x00, 0x50, std::nullopt};
const SParameterAreaInfo kSerial{0x04, 0x05, 8, 0x00, 0x08, std::nullopt};
const SParameterAreaInfo kNetwork{0x06, 0x07, 32, 0x00, 0x20, std::nullopt};
const SParameterAreaInfo kAccess{0x08, 0x09, 147, 0x00, 0x93, std::nullopt};
const SParameterAreaInfo kInternetMail{0x7C, 0x7D, 256, 0x00, 0x88, kInternetReplyCode};
const SParameterAreaInfo kGsm{0x7E, 0x7F, 296, 0x00, 0x88, kGsmReplyCode};

}  // namespace

const SParameterAreaInfo& AreaInfo(ParameterArea area) {
  switch (area) {
    case ParameterArea::kModem: return kModem;
    case ParameterArea::kSerial: return kSerial;
    case ParameterArea::kNetwork: return kNetwork;
    case ParameterArea::kAccess: return kAccess;
    case ParameterArea::kInternetMail: return kInternetMail;
    case ParameterArea::kGsm: return kGsm;
  }
  // Reached only by a value outside the enumeration, which is then treated as the modem area.
  return kModem;
}

std::vector<std::uint8_t> AreaQueryFrame(ParameterArea area) {
  return {link::kServiceParameterArea, AreaInfo(area).queryCode, 0x00, 0x00, 0x00, link::kDle, link::kEtx};
}

std::optional<std::vector<std::uint8_t>> AreaSaveFrame(ParameterArea area, std::span<const std::uint8_t> payload) {
  const SParameterAreaInfo& info = AreaInfo(area);
  if (payload.size() != info.payloadSize) return std::nullopt;
  std::vector<std::uint8_t> frame{link::kServiceParameterArea, info.saveCode, info.lengthHigh, info.lengthLow, 0x00};
  // The adapter's receiver drops the byte after a lone DLE: any 0x10 of the payload
  // (a data block number 16, a bus address 16) would shorten the frame, and the
  // adapter throws a frame of the wrong length away.
  for (std::uint8_t byte : payload) AppendDoubled(frame, byte);
  AppendFrameEnd(frame);
  return frame;
}

// Returns a view into the stored reply, not a copy, so it is valid only as long as that buffer.
// Bytes beyond the area's size are cut off, and a reply without payload gives an empty view.
std::span<const std::uint8_t> CAreaReply::Payload() const {
  if (stored_.size() <= area_frame::kReplyPayload) return {};
  const std::size_t available = stored_.size() - area_frame::kReplyPayload;
  return stored_.subspan(area_frame::kReplyPayload, std::min(available, AreaInfo(area_).payloadSize));
}

bool CAreaReply::Accepted() const {
  const SParameterAreaInfo& info = AreaInfo(area_);
  // A payload cut short would show empty values, and the page's next save would
  // write them over the adapter's.
  if (Payload().size() < info.payloadSize) return false;
  // Areas without a reply code are judged by the status alone; the others must show the service
  // byte and their own code.
  if (!info.replyCode) return !stored_.empty() && Status() == 0;
  if (ByteAt(0) != link::kServiceParameterArea || Code() != *info.replyCode) return false;
  // A GSM reply can carry the right code and still hold the text ERROR where the payload should
  // start.
  if (area_ == ParameterArea::kGsm) {
    std::span<const std::uint8_t> payload = Payload();
    if (payload.size() >= kGsmRefusal.size() &&
        std::equal(kGsmRefusal.begin(), kGsmRefusal.end(), payload.begin())) {
      return false;
    }
  }
  return true;
}

int QueryArea(CCableLink& link, ParameterArea area, std::span<std::uint8_t> buffer) {
  if (!link.SendFrame(AreaQueryFrame(area))) return 0;
  // Clears what an earlier reply left, so bytes past a short reply read as zero. When sending
  // fails the buffer is left untouched.
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
  return link.ReceiveFrame(buffer);
}

bool SaveArea(CCableLink& link, ParameterArea area, std::span<const std::uint8_t> payload) {
  std::optional<std::vector<std::uint8_t>> frame = AreaSaveFrame(area, payload);
  if (!frame || !link.SendFrame(*frame)) return false;
  std::array<std::uint8_t, area_frame::kReplyBufferSize> reply{};
  // True means that some reply arrived; its content is not examined here.
  return link.ReceiveFrame(reply) > 0;
}

}  // namespace tavix
