// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/emergency_frame.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tavix::emergency {
namespace {

// The longest run summed is 132 bytes, at most 132 * 255 = 33660, so the mask cuts nothing off for
// these frames.
std::uint16_t SumOf(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint16_t>(sum & 0xFFFF);
}

}  // namespace

bool CarriesBlock(std::uint8_t command) {
  return command == kCommandRead8 || command == kCommandRead16 || command == kCommandWrite32 ||
         command == kCommandWriteBlock;
}

// Not the opposite of CarriesBlock: 8 and 16 are in both sets, while 64 sends a short request and
// gets a long reply.
bool ReadsBlock(std::uint8_t command) {
  return command == kCommandRead8 || command == kCommandRead16 || command == kCommandReadMemory;
}

std::vector<std::uint8_t> BuildRequestFrame(std::uint8_t command, std::uint32_t address, const std::uint8_t* block) {
  const std::size_t data = CarriesBlock(command) ? kBlockSize : 0;
  // The 0xFF fill is what goes out as data when a carrying command gets a null block; the sum
  // covers it too. Command 64 at 0x3180 gives 40 00 31 80 and the sum 00 F1.
  std::vector<std::uint8_t> frame(kHeaderSize + data + kSumSize, 0xFF);
  frame[0] = command;
  frame[1] = static_cast<std::uint8_t>((address >> 16) & 0xFF);
  frame[2] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
  frame[3] = static_cast<std::uint8_t>(address & 0xFF);
  if (data > 0 && block) std::copy_n(block, kBlockSize, frame.begin() + kHeaderSize);
  const std::uint16_t sum = SumOf(std::span<const std::uint8_t>(frame.data(), kHeaderSize + data));
  frame[kHeaderSize + data] = static_cast<std::uint8_t>(sum >> 8);
  frame[kHeaderSize + data + 1] = static_cast<std::uint8_t>(sum & 0xFF);
  return frame;
}

std::optional<ReplyData> CheckReplyFrame(std::span<const std::uint8_t> frame) {
  // Even a reply without data must have the full 134 bytes, which also keeps every index below in
  // range.
  if (frame.size() < kReplyFrameSize) return std::nullopt;
  ReplyData reply;
  // Taken from the reply's own command byte, not from the request.
  reply.carriesData = ReadsBlock(frame[0]);
  // The sum follows the data of a frame that carries some, else the address.
  std::size_t summed = kHeaderSize;
  if (reply.carriesData) summed += kBlockSize;
  const std::uint16_t sum = SumOf(frame.first(summed));
  const std::size_t at = summed;
  const std::uint16_t given = static_cast<std::uint16_t>((frame[at] << 8) | frame[at + 1]);
  if (sum != given) return std::nullopt;
  if (reply.carriesData) std::copy_n(frame.begin() + kHeaderSize, kBlockSize, reply.data.begin());
  return reply;
}

bool SkippedBlock(std::uint32_t offset) {
  // TransferImage sends the last block by itself after its loop, so the loop must pass over it
  // here.
  if (offset < kFirstSentBlock || offset == kLastBlock) return true;
  return std::any_of(std::begin(kSkipped), std::end(kSkipped),
                     [offset](const SkippedRange& r) { return offset >= r.from && offset <= r.to; });
}

VariantFiles FilesOfVariant(int variant) {
  switch (variant) {
    case 1: return {"MPIV*.UPM", "ruvizi.upm", kSmallImageSize};
    case 2: return {"MPIV*.UPP", "ruvizi.up2", kSmallImageSize};
    case 3: return {"MPIV*.UPL", "ruvizi.upl", kLargeImageSize};
    case 4: return {"MPIV*.UPS", "ruvizi.ups", kLargeImageSize};
    case 5: return {"MPIV*.UPT", "ruvizi.upt", kSmallImageSize};
    // Variant 0, the result for an unknown type code, also lands here.
    default: return {"MPIV*.UP2", "ruvizi.up2", kSmallImageSize};
  }
}

int VariantOfTypeCode(std::uint8_t typeCode) {
  if (typeCode == kTypeCodeVariant3) return 3;
  if (typeCode == kTypeCodeVariant4) return 4;
  return 0;
}

bool HasTrailer(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  // A dot followed by a slash belongs to a directory name, as in "/fw.d/image", and is no
  // extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* withTrailer : {".up2", ".upm", ".upt", ".upp", ".upl", ".ups"}) {
    if (extension == withTrailer) return true;
  }
  return false;
}

}  // namespace tavix::emergency
