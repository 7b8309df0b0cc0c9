// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command frames as the cable sees them: what follows the STX handshake on the line is
// the frame with every data byte 0x10 doubled, DLE ETX, and a block check character,
// the exclusive-or of every line byte before it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::sim {

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kNak = 0x21;  // '!'

std::uint8_t BlockCheck(const std::vector<std::uint8_t>& lineBytes);

// The line bytes of a frame with content `frame`: doubled DLEs and the closing DLE ETX,
// without the block check character.
std::vector<std::uint8_t> EncodeFrameBody(const std::vector<std::uint8_t>& frame);

// Collects one incoming frame byte by byte.
class CFrameDecoder {
 public:
  enum class Step { NeedMore, Complete, Overlong };

  explicit CFrameDecoder(std::size_t maxLength = 2048) : maxLength_(maxLength) {}

  Step Feed(std::uint8_t byte);
  // The frame content: doubled DLEs made single, DLE ETX removed.
  const std::vector<std::uint8_t>& Frame() const { return frame_; }
  bool BlockCheckMatches() const { return received_ == computed_; }

 private:
  enum class State { Data, AfterDle, BlockCheck, Done };
  std::size_t maxLength_;
  State state_ = State::Data;
  std::vector<std::uint8_t> frame_;
  std::uint8_t computed_ = 0;
  std::uint8_t received_ = 0;
};

}  // namespace tavix::sim
