// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loader frames as the cable's loader reads them: a code byte, a 24-bit address (most
// significant byte first), 128 data bytes for the codes that carry data, and a 16-bit
// sum of all bytes before it (most significant byte first). No escaping.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::sim {

inline constexpr std::uint8_t kLoaderAck = 0x06;
inline constexpr std::uint8_t kLoaderNak = 0x21;  // '!'
inline constexpr std::uint8_t kLoaderStart = 0x04;
inline constexpr std::size_t kLoaderDataSize = 128;

bool LoaderCodeCarriesData(std::uint8_t code);
std::size_t LoaderFrameLength(std::uint8_t code);  // 6 or 134

struct LoaderFrame {
  std::uint8_t code = 0;
  std::uint32_t address = 0;
  std::vector<std::uint8_t> data;  // empty or 128 bytes
};

// Builds a frame (for the loader's own read replies) with its sum.
std::vector<std::uint8_t> EncodeLoaderFrame(const LoaderFrame& frame);

// Collects a frame byte by byte.
class CLoaderFrameReader {
 public:
  enum class Step { NeedMore, Complete, BadSum };
  Step Feed(std::uint8_t byte);
  bool Empty() const { return bytes_.empty(); }
  void Reset() { bytes_.clear(); }
  // The frame just completed (valid after Complete).
  const LoaderFrame& Frame() const { return frame_; }

 private:
  std::vector<std::uint8_t> bytes_;
  LoaderFrame frame_;
};

}  // namespace tavix::sim
