// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/image_file.h"

#include <algorithm>
#include <new>

#include "core/shared_values.h"
#include "firmware/firmware_layout.h"
#include "firmware/regular_file.h"

namespace tavix {
namespace {

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

// Starting from the length makes added or missing zero bytes change the result. The bytes 01 02 FF
// give 3 + 1 + 2 + 255 = 261, or 0x105.
std::uint32_t ImageCheckValue(std::span<const std::uint8_t> image) {
  std::uint32_t value = static_cast<std::uint32_t>(image.size());
  for (std::uint8_t b : image) value += b;
  return value;
}

bool TrailerAccepted(std::uint32_t trailer, std::uint32_t checkValue) {
  return trailer == checkValue || trailer == (checkValue ^ shared::kFirmwareTrailerMask);
}

std::size_t ImageBufferSize(std::size_t imageLength) {
  // A whole granule is added even to an exact multiple, so at least one fill byte follows the
  // image: both 0x80000 and 0x80005 give 0x80080.
  std::size_t size = (imageLength & ~(fwlayout::kBufferGranule - 1)) + fwlayout::kBufferGranule;
  return size < fwlayout::kMinimumBufferSize ? fwlayout::kMinimumBufferSize : size;
}

namespace {

// What the size of a whole file (image and trailer) allows.
EImageRead CheckFileSize(std::size_t fileSize) {
  if (fileSize < fwlayout::kTrailerSize) return EImageRead::kTooShort;
  if (fileSize > fwlayout::kMaximumImageFileSize) return EImageRead::kTooLarge;
  return EImageRead::kOk;
}

// The image buffer for an image of this length, filled; empty when memory ran out.
bool MakeImageBuffer(std::size_t imageLength, std::uint8_t fill, std::vector<std::uint8_t>* image) {
  try {
    image->assign(ImageBufferSize(imageLength), fill);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TrailerFits(const std::vector<std::uint8_t>& image, std::size_t imageLength, const std::uint8_t* trailer) {
  // Only the image bytes are summed; the fill behind them is not part of the check value.
  const std::uint32_t checkValue = ImageCheckValue(std::span<const std::uint8_t>(image.data(), imageLength));
  return TrailerAccepted(LittleEndian32(trailer), checkValue);
}

}  // namespace

EImageRead ReadImageFile(const std::string& path, std::uint8_t fill, std::vector<std::uint8_t>* buffer) {
  std::vector<std::uint8_t>().swap(*buffer);
  CRegularFile file;
  if (!file.Open(path)) return EImageRead::kCannotOpen;
  const std::size_t fileSize = file.Size();
  // The size is checked before the subtraction below, which would wrap around for a file under 4
  // bytes, and before memory is taken.
  if (const EImageRead size = CheckFileSize(fileSize); size != EImageRead::kOk) return size;
  const std::size_t imageLength = fileSize - fwlayout::kTrailerSize;

  std::vector<std::uint8_t> image;
  if (!MakeImageBuffer(imageLength, fill, &image)) return EImageRead::kNoMemory;
  std::uint8_t trailer[fwlayout::kTrailerSize];
  // The order of the two reads matters: the second continues where the image ended and gets the
  // trailer.
  if (!file.ReadExactly(image.data(), imageLength) || !file.ReadExactly(trailer, sizeof trailer)) {
    return EImageRead::kReadFailed;
  }
  if (!TrailerFits(image, imageLength, trailer)) return EImageRead::kBadTrailer;

  buffer->swap(image);
  return EImageRead::kOk;
}

EImageRead ParseImageFile(std::span<const std::uint8_t> file, std::uint8_t fill, std::vector<std::uint8_t>* buffer) {
  // The buffer is built in place: a caller that parses one file after the other keeps
  // its half megabyte instead of getting fresh pages for every file.
  buffer->clear();
  if (const EImageRead size = CheckFileSize(file.size()); size != EImageRead::kOk) return size;
  const std::size_t imageLength = file.size() - fwlayout::kTrailerSize;

  if (!MakeImageBuffer(imageLength, fill, buffer)) return EImageRead::kNoMemory;
  std::copy_n(file.begin(), imageLength, buffer->begin());
  if (!TrailerFits(*buffer, imageLength, file.data() + imageLength)) {
    // The unverified bytes are already in the caller's buffer, so they are cleared here; the
    // capacity stays for the next file.
    buffer->clear();
    return EImageRead::kBadTrailer;
  }
  return EImageRead::kOk;
}

}  // namespace tavix
