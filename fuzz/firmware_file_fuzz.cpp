// A firmware image file of the firmware folder, as the catalogue loads it for a device:
// the check trailer, the image buffer, and the configuration blocks built from the
// file's default block.
//
// Input: byte 0 chooses the device kind, byte 1 how the trailer is made (bit 0: the
// target appends the right check value, so that mutations reach what lies behind the
// check; bit 1: in its masked form; bit 2: the device's present configuration is
// carried over), the rest is the main image file (with its own trailer unless bit 0).
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "cable/device_record.h"
#include "core/shared_values.h"
#include "firmware/config_blocks.h"
#include "firmware/file_finder.h"
#include "firmware/firmware_entry.h"
#include "firmware/firmware_folder.h"
#include "firmware/firmware_layout.h"
#include "firmware/image_file.h"
#include "fuzz/fuzz_input.h"

namespace tavix::fuzz {
namespace {

constexpr std::size_t kLoaderFileImage = 256;  // the loaders only have to be there

std::string g_folder;  // ends in '/'

std::vector<std::uint8_t> WithTrailer(std::span<const std::uint8_t> image, bool masked) {
  std::uint32_t check = ImageCheckValue(image);
  if (masked) check ^= shared::kFirmwareTrailerMask;
  std::vector<std::uint8_t> file(image.begin(), image.end());
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(check >> (8 * i)));
  return file;
}

bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == bytes.size();
}

// The main image's name for a kind: its pattern with version 1.12.
std::string MainFileName(int kind) {
  std::string name(FirmwareFilePattern(kind, fwlayout::kMainFile));
  const std::size_t star = name.find('*');
  if (star != std::string::npos) name.replace(star, 1, "112");
  return name;
}

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

bool MakeFolder() {
  char pattern[] = "/tmp/tavix-fuzz-firmware-XXXXXX";
  if (!::mkdtemp(pattern)) return false;
  g_folder = std::string(pattern) + "/";
  std::atexit(&RemoveFolder);
  const std::vector<std::uint8_t> loader = WithTrailer(std::vector<std::uint8_t>(kLoaderFileImage, 0x4C), false);
  for (int kind = 0; kind < kKindCount; ++kind) {
    for (int index : {fwlayout::kBootLoaderFile, fwlayout::kRamLoaderFile}) {
      const std::string_view name = FirmwareFilePattern(kind, index);
      if (!name.empty() && !WriteFile(g_folder + std::string(name), loader)) return false;
    }
  }
  SetFirmwareDirectory(g_folder);
  return true;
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
  tavix::fuzz::QuietTheApplication();
  if (!tavix::fuzz::MakeFolder()) {
    std::perror("firmware_file: cannot make the firmware folder");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using namespace tavix::fuzz;
  CInputHead head(std::span<const std::uint8_t>(data, size));
  const int kind = head.Next() % kKindCount;
  const std::uint8_t how = head.Next();
  const std::span<const std::uint8_t> rest = head.Rest();
  const std::vector<std::uint8_t> file =
      (how & 1) ? WithTrailer(rest, (how & 2) != 0) : std::vector<std::uint8_t>(rest.begin(), rest.end());

  if (kind != kKindUnknown && !WriteFile(g_folder + MainFileName(kind), file)) std::abort();
  CFirmwareEntry entry(kind);
  std::span<const std::uint8_t> present;
  if (how & 4) present = PresentConfig();
  if (entry.LoadAt(present, SBuildTime{31, 12, 2024, 23, 59}) == 1) {
    const CFirmwareImage& image = entry.Image();
    Use(entry.GetVersionText().size());
    Use(image.MainImage()[fwlayout::kConfigBlock1]);
    Use(image.MainImage()[fwlayout::kConfigBlock2 + fwlayout::kConfigBlockSize - 1]);
    Use(image.MainImage().back());
    std::array<std::uint8_t, fwlayout::kDeviceBootIdentitySize> boot{};
    Use(image.BootIdDiffers(boot));
    Use(image.GetTotalBytes(5));
  }
  return 0;
}
