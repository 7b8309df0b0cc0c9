// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/loader_frame.h"

#include "cable/link_protocol.h"

namespace tavix {

bool LoaderRequestCarriesData(std::uint8_t code) {
  switch (code) {
    case link::kLoaderProgramFlash:
    case link::kLoaderBeginSection:
    case link::kLoaderCode08:
    case link::kLoaderCode10:
    case link::kLoaderCode20:
    case link::kLoaderWriteMemory:
      return true;
    default:
      return false;
  }
}

bool LoaderReplyCarriesData(std::uint8_t code) {
  return code == link::kLoaderCode10 || code == link::kLoaderCode08 || code == link::kLoaderRead;
}

std::uint16_t LoaderSum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::vector<std::uint8_t> BuildLoaderFrame(std::uint8_t code, std::uint32_t address, const std::uint8_t* data) {
  const bool withData = LoaderRequestCarriesData(code);
  if (withData && data == nullptr) return {};
  std::vector<std::uint8_t> frame{code, static_cast<std::uint8_t>(address >> 16),
                                  static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  if (withData) frame.insert(frame.end(), data, data + link::kLoaderDataSize);
  // Summed before its own two bytes are appended: a read (0x40) at 0x3180 gives 40 00 31 80, sum
  // 0x00F1, so 00 F1 ends the frame.
  const std::uint16_t sum = LoaderSum(frame);
  frame.push_back(static_cast<std::uint8_t>(sum >> 8));
  frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  return frame;
}

}  // namespace tavix
