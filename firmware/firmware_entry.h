// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue entry a device holds: the newest firmware of its kind from the firmware
// folder (see firmware_folder.h), read once per search and shared by the devices of the
// kind (see firmware_catalogue.h). An update burns a private copy whose configuration
// blocks carry the device's own fields.
#include <cstdint>
#include <span>
#include <string>

#include "cable/firmware_offer.h"
#include "firmware/config_blocks.h"
#include "firmware/firmware_image.h"

namespace tavix {

class CDevice;

class CFirmwareEntry : public IFirmwareOffer {
 public:
  explicit CFirmwareEntry(int kind = 0) : image_(kind) {}
  ~CFirmwareEntry() override = default;
  CFirmwareEntry(const CFirmwareEntry&) = default;  // deep: the image owns its buffers
  CFirmwareEntry& operator=(const CFirmwareEntry&) = default;
  CFirmwareEntry(CFirmwareEntry&&) = default;
  CFirmwareEntry& operator=(CFirmwareEntry&&) = default;

  // Finds and reads the kind's files: the main image (kinds 1 to 8), and for kinds 2 to
  // 8 the boot loader and the RAM loader too, building the two configuration blocks of
  // the main image with the local time now. `currentConfig` is the device's 4096-byte
  // configuration copy whose device-specific fields the new blocks keep; empty (or
  // shorter) keeps none. 1 on success; 0 leaves the entry empty (version 0): a missing
  // file, a file that cannot be read, or a trailer that matches neither form.
  virtual int Load(std::span<const std::uint8_t> currentConfig = {});
  // The same with a given build time, for callers that must know what is written.
  int LoadAt(std::span<const std::uint8_t> currentConfig, const SBuildTime& when);

  // The full path of the kind's file of this index (0 main image, 1 boot loader,
  // 2 RAM loader, 3 version history) in the firmware folder, or an empty text. For
  // index 0 the version read from the chosen name becomes the entry's version.
  std::string FindFile(int index);

  // The version history sections of the versions from + 1 to `to` (see history_text.h);
  // empty when the kind has no history file or it cannot be read.
  std::string GetHistoryText(std::uint32_t from, std::uint32_t to) const;

  int GetKind() const { return image_.GetKind(); }
  void SetKind(int kind) { image_.SetKind(kind); }
  std::uint32_t GetVersion() const { return image_.GetVersion(); }
  std::string GetVersionText() const { return image_.GetVersionText(); }

  const CFirmwareImage& Image() const { return image_; }
  CFirmwareImage& Image() { return image_; }

  // What the device model asks of an offer.
  std::uint32_t Version() const override { return GetVersion(); }
  std::string HistoryText(std::uint32_t from) const override { return GetHistoryText(from, GetVersion()); }
  bool BootIdDiffers(std::span<const std::uint8_t, link::kBootIdentitySize> bootIdentity) const override {
    return image_.BootIdDiffers(bootIdentity);
  }

 private:
  // Reads one file into a buffer; on failure empties the whole entry.
  bool ReadInto(const std::string& path, std::uint8_t fill, std::vector<std::uint8_t>* buffer);

  CFirmwareImage image_;
};

// What a kind's main image buffer holds where its file does not reach.
std::uint8_t MainImageFill(int kind);
// The two configuration blocks of a just read main image, for the kinds that have them
// (nothing for the others): what Load does after reading the main image file.
void BuildMainImageBlocks(CFirmwareImage& image, std::span<const std::uint8_t> currentConfig, const SBuildTime& when);

// The catalogue entry the device was offered; null when it has none.
const CFirmwareEntry* FirmwareEntryOf(const CDevice& device);

// What an update burns into a device: a copy of the entry's images whose configuration
// blocks are built for the device's configuration copy at `when`.
CFirmwareImage ImageToBurn(const CFirmwareEntry& entry, std::span<const std::uint8_t> currentConfig,
                           const SBuildTime& when);

}  // namespace tavix
