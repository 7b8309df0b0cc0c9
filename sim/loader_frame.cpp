// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/loader_frame.h"

namespace tavix::sim {
namespace {

constexpr std::size_t kHeaderLength = 4;  // code and three address bytes
constexpr std::size_t kSumLength = 2;

std::uint16_t SumOf(const std::uint8_t* bytes, std::size_t count) {
  std::uint16_t sum = 0;
  // The largest summed part is 132 bytes, at most 33660, so the 16-bit sum does not wrap for a
  // full frame.
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
  return sum;
}

}  // namespace

bool LoaderCodeCarriesData(std::uint8_t code) {
  switch (code) {
    case 0x01: case 0x02: case 0x08: case 0x10: case 0x20: case 0x80: return true;
    default: return false;
  }
}

std::size_t LoaderFrameLength(std::uint8_t code) {
  return kHeaderLength + (LoaderCodeCarriesData(code) ? kLoaderDataSize : 0) + kSumLength;
}

std::vector<std::uint8_t> EncodeLoaderFrame(const LoaderFrame& frame) {
  std::vector<std::uint8_t> bytes;
  // Length follows the data actually given, not the code: a read reply uses 0x40, which carries no
  // data as a request.
  bytes.reserve(kHeaderLength + frame.data.size() + kSumLength);
  bytes.push_back(frame.code);
  bytes.push_back(static_cast<std::uint8_t>(frame.address >> 16));
  bytes.push_back(static_cast<std::uint8_t>(frame.address >> 8));
  bytes.push_back(static_cast<std::uint8_t>(frame.address));
  for (std::uint8_t byte : frame.data) bytes.push_back(byte);
  std::uint16_t sum = SumOf(bytes.data(), bytes.size());
  bytes.push_back(static_cast<std::uint8_t>(sum >> 8));
  bytes.push_back(static_cast<std::uint8_t>(sum));
  return bytes;
}

CLoaderFrameReader::Step CLoaderFrameReader::Feed(std::uint8_t byte) {
  bytes_.push_back(byte);
  const std::size_t length = LoaderFrameLength(bytes_[0]);
  if (bytes_.size() < length) return Step::NeedMore;
  const std::uint16_t expected = SumOf(bytes_.data(), length - kSumLength);
  const std::uint16_t received = static_cast<std::uint16_t>(bytes_[length - 2] << 8 | bytes_[length - 1]);
  frame_.code = bytes_[0];
  frame_.address = static_cast<std::uint32_t>(bytes_[1]) << 16 | static_cast<std::uint32_t>(bytes_[2]) << 8 |
                   static_cast<std::uint32_t>(bytes_[3]);
  frame_.data.assign(bytes_.begin() + kHeaderLength, bytes_.begin() + static_cast<std::ptrdiff_t>(length - kSumLength));
  // Cleared after a bad sum too, so the next byte starts a new frame; frame_ stays filled for the
  // caller's trace.
  bytes_.clear();
  return expected == received ? Step::Complete : Step::BadSum;
}

}  // namespace tavix::sim
