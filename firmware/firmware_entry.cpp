// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/firmware_entry.h"

#include "cable/device.h"
#include "cable/kind_profiles.h"

#include "firmware/file_finder.h"
#include "firmware/firmware_folder.h"
#include "firmware/firmware_layout.h"
#include "firmware/history_text.h"
#include "firmware/image_file.h"

namespace tavix {
namespace {

bool HasConfigBlocks(int kind) {
  return ProfileOf(kind).configBlocks;
}

}  // namespace

std::uint8_t MainImageFill(int kind) {
  return HasConfigBlocks(kind) ? fwlayout::kConfiguredMainFill : fwlayout::kErasedFill;
}

void BuildMainImageBlocks(CFirmwareImage& image, std::span<const std::uint8_t> currentConfig, const SBuildTime& when) {
  const int kind = image.GetKind();
  if (HasConfigBlocks(kind)) BuildConfigBlocks(image.MainImage(), kind, image.GetVersion(), currentConfig, when);
}

int CFirmwareEntry::Load(std::span<const std::uint8_t> currentConfig) {
  return LoadAt(currentConfig, LocalBuildTime());
}

int CFirmwareEntry::LoadAt(std::span<const std::uint8_t> currentConfig, const SBuildTime& when) {
  image_.Release();
  const int kind = image_.GetKind();

  // The newest file that can be used: a broken newer one must not hide a good older one.
  bool mainRead = false;
  for (const std::string& path : MainFileCandidates(FirmwareDirectory(), kind)) {
    if (ReadImageFile(path, MainImageFill(kind), &image_.MainImage()) != EImageRead::kOk) continue;
    image_.SetVersion(MainFileVersion(path));
    mainRead = true;
    break;
  }
  if (!mainRead) {
    image_.Release();
    return 0;
  }
  BuildMainImageBlocks(image_, currentConfig, when);

  // Kind 1 has no loader files; every other kind needs both.
  struct SLoaderFile {
    int index;
    std::vector<std::uint8_t>* buffer;
  };
  for (SLoaderFile file : {SLoaderFile{fwlayout::kBootLoaderFile, &image_.BootLoaderImage()},
                           SLoaderFile{fwlayout::kRamLoaderFile, &image_.LoaderImage()}}) {
    std::string path = FindFile(file.index);
    if (path.empty()) {
      if (ProfileOf(kind).updatePath == UpdatePath::kBlockTransfer) continue;
      image_.Release();
      return 0;
    }
    if (!ReadInto(path, fwlayout::kErasedFill, file.buffer)) return 0;
  }
  return 1;
}

bool CFirmwareEntry::ReadInto(const std::string& path, std::uint8_t fill, std::vector<std::uint8_t>* buffer) {
  if (ReadImageFile(path, fill, buffer) == EImageRead::kOk) return true;
  image_.Release();
  return false;
}

std::string CFirmwareEntry::FindFile(int index) {
  // Starting from the present value keeps the main image's version while loader files are looked
  // up. A main file name ending in 123 gives 1 * 256 + 2 * 16 + 3 = 0x123.
  std::uint32_t version = image_.GetVersion();
  std::string path = FindFirmwareFile(FirmwareDirectory(), image_.GetKind(), index, &version);
  image_.SetVersion(version);
  return path;
}

std::string CFirmwareEntry::GetHistoryText(std::uint32_t from, std::uint32_t to) const {
  std::string path = FindFirmwareFile(FirmwareDirectory(), image_.GetKind(), fwlayout::kHistoryFile, nullptr);
  std::string content;
  if (path.empty() || !ReadHistoryFile(path, &content)) return {};
  return HistoryTextOf(SplitHistoryLines(content), from, to);
}

const CFirmwareEntry* FirmwareEntryOf(const CDevice& device) { return device.Firmware().entry.get(); }

CFirmwareImage ImageToBurn(const CFirmwareEntry& entry, std::span<const std::uint8_t> currentConfig,
                           const SBuildTime& when) {
  CFirmwareImage image = entry.Image();
  if (image.HasMainImage()) BuildMainImageBlocks(image, currentConfig, when);
  return image;
}

}  // namespace tavix
