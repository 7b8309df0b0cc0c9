// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/frame_codec.h"

namespace tavix::sim {

std::uint8_t BlockCheck(const std::vector<std::uint8_t>& lineBytes) {
  std::uint8_t check = 0;
  for (std::uint8_t byte : lineBytes) check = static_cast<std::uint8_t>(check ^ byte);
  return check;
}

std::vector<std::uint8_t> EncodeFrameBody(const std::vector<std::uint8_t>& frame) {
  std::vector<std::uint8_t> line;
  line.reserve(frame.size() + frame.size() / 8 + 2);
  for (std::uint8_t byte : frame) {
    line.push_back(byte);
    if (byte == kDle) line.push_back(kDle);
  }
  line.push_back(kDle);
  line.push_back(kEtx);
  return line;
}

CFrameDecoder::Step CFrameDecoder::Feed(std::uint8_t byte) {
  if (state_ == State::Done) return Step::Complete;
  if (state_ == State::BlockCheck) {
    received_ = byte;
    state_ = State::Done;
    return Step::Complete;
  }
  computed_ = static_cast<std::uint8_t>(computed_ ^ byte);
  if (state_ == State::Data) {
    if (byte == kDle) {
      state_ = State::AfterDle;
    } else {
      frame_.push_back(byte);
    }
  } else {  // after a DLE
    if (byte == kEtx) {
      state_ = State::BlockCheck;
      return Step::NeedMore;
    }
    // A doubled DLE stands for one. After a lone DLE the byte is dropped, as the
    // link's own receiver drops it: a frame with a single 0x10 in its data arrives one
    // byte short.
    frame_.push_back(kDle);
    state_ = State::Data;
  }
  return frame_.size() > maxLength_ ? Step::Overlong : Step::NeedMore;
}

}  // namespace tavix::sim
