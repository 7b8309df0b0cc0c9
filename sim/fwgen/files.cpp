// SPDX-License-Identifier: GPL-3.0-or-later
// Check values and writing image files.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/shared_values.h"
#include "sim/fwgen/fwgen.h"

namespace tavix::fwgen {

std::uint32_t CheckValue(std::span<const std::uint8_t> image) {
  // Starting from the length tells images of zero bytes apart by size. The image 01 02 03 gives 3
  // + 6 = 9.
  std::uint32_t value = static_cast<std::uint32_t>(image.size());
  for (std::uint8_t b : image) value += b;
  return value;
}

std::vector<std::uint8_t> WithTrailer(std::span<const std::uint8_t> image, bool masked) {
  std::uint32_t trailer = CheckValue(image);
  // The mask touches the check value only; the image bytes are the same in both forms.
  if (masked) trailer ^= shared::kFirmwareTrailerMask;
  std::vector<std::uint8_t> file(image.begin(), image.end());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(trailer >> (8 * i)));
  return file;
}

bool WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a failed write, and its result
  // counts because buffered bytes may reach the disk only then.
  ok = (std::fclose(file) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

bool WriteImageFile(const std::string& path, std::span<const std::uint8_t> image, bool masked, std::string* error) {
  return WriteBytes(path, WithTrailer(image, masked), error);
}

}  // namespace tavix::fwgen
