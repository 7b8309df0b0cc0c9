// SPDX-License-Identifier: GPL-3.0-or-later
// A firmware image file of the firmware folder, as the catalogue loads it for a device:
// the check trailer, the image buffer, and the configuration blocks built from the
// file's default block. The file's bytes go to the parser from memory: finding and
// reading the file (and the kind's loader files) is the same for every input and would
// only slow the run down (tests/firmware covers it).
//
// Input: byte 0 chooses the device kind, byte 1 how the trailer is made (bit 0: the
// target appends the right check value, so that mutations reach what lies behind the
// check; bit 1: in its masked form; bit 2: the device's present configuration is
// carried over), the rest is the main image file (with its own trailer unless bit 0).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cable/device_record.h"
#include "core/shared_values.h"
#include "firmware/config_blocks.h"
#include "firmware/firmware_entry.h"
#include "firmware/firmware_image.h"
#include "firmware/firmware_layout.h"
#include "firmware/image_file.h"
#include "fuzz/fuzz_input.h"
#include "session/program_parts.h"

namespace tavix::fuzz {
namespace {

// The version the file's name would give (the catalogue reads it from the name).
constexpr std::uint32_t kFileVersion = 0x112;

std::vector<std::uint8_t> WithTrailer(std::span<const std::uint8_t> image, bool masked) {
  std::uint32_t check = ImageCheckValue(image);
  if (masked) check ^= shared::kFirmwareTrailerMask;
  std::vector<std::uint8_t> file(image.begin(), image.end());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(check >> (8 * i)));
  return file;
}

// A configuration copy as a device reports it: every field the new blocks carry over
// holds something other than the default block's value.
const std::array<std::uint8_t, 4096>& PresentConfig() {
  static const std::array<std::uint8_t, 4096> config = [] {
    std::array<std::uint8_t, 4096> c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i ^ 0x3C);
    return c;
  }();
  return config;
}

}  // namespace
}  // namespace tavix::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavix::RegisterProgramParts();
  tavix::fuzz::QuietTheApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using namespace tavix::fuzz;
  CInputHead head(std::span<const std::uint8_t>(data, size));
  const int kind = head.Next() % kKindCount;
  const std::uint8_t how = head.Next();
  // The unknown kind has no firmware file to find.
  if (kind == kKindUnknown) return 0;
  const std::span<const std::uint8_t> rest = head.Rest();
  const std::vector<std::uint8_t> file =
      (how & 1) ? WithTrailer(rest, (how & 2) != 0) : std::vector<std::uint8_t>(rest.begin(), rest.end());

  // One image for every input: its buffer is the size of a device's flash, and fresh
  // pages for each input (under the sanitizer's allocator) cost more than the parsing.
  static CFirmwareImage image;
  image.SetKind(kind);
  image.SetVersion(kFileVersion);
  if (ParseImageFile(file, MainImageFill(kind), &image.MainImage()) != EImageRead::kOk) return 0;
  std::span<const std::uint8_t> present;
  if (how & 4) present = PresentConfig();
  BuildMainImageBlocks(image, present, SBuildTime{31, 12, 2024, 23, 59});
  Use(image.GetVersionText().size());
  Use(image.MainImage()[fwlayout::kConfigBlock1]);
  Use(image.MainImage()[fwlayout::kConfigBlock2 + fwlayout::kConfigBlockSize - 1]);
  Use(image.MainImage().back());
  std::array<std::uint8_t, fwlayout::kDeviceBootIdentitySize> boot{};
  Use(image.BootIdDiffers(boot));
  Use(image.GetTotalBytes(5));
  return 0;
}
