// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/unusable_firmware_text.h"

#include <cstring>

#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "firmware/unusable_files.h"
#include "generated/text_ids.h"

namespace tavix {
namespace {

std::string ReasonText(const SUnusableFile& file) {
  switch (file.read) {
    case EImageRead::kOk: break;
    case EImageRead::kCannotOpen:
      return file.error != 0 ? std::string(std::strerror(file.error)) : LoadText(text_ids::kImageNotRegular);
    case EImageRead::kTooShort: return LoadText(text_ids::kImageTooShort);
    case EImageRead::kTooLarge: return LoadText(text_ids::kImageTooLarge);
    case EImageRead::kReadFailed: return LoadText(text_ids::kImageReadFailed);
    case EImageRead::kNoMemory: return LoadText(text_ids::kImageNoMemory);
    case EImageRead::kBadTrailer: return LoadText(text_ids::kImageBadTrailer);
  }
  return {};
}

}  // namespace

std::vector<UnusableFirmwareFile> UnusableFirmwareFiles(int kind) {
  std::vector<UnusableFirmwareFile> files;
  for (const SUnusableFile& file : UnusableMainFiles(FirmwareDirectory(), kind)) {
    files.push_back({file.path, ReasonText(file)});
  }
  return files;
}

std::string UnusableFirmwareText(const std::vector<UnusableFirmwareFile>& files) {
  std::string text;
  for (const UnusableFirmwareFile& file : files) {
    text += (text.empty() ? "" : "; ") +
            FormatText(LoadText(text_ids::kFirmwareFileUnusable), file.path.c_str(), file.reason.c_str());
  }
  return text;
}

}  // namespace tavix
