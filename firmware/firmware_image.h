// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The firmware images of one device kind, as loaded from the firmware folder: the main
// image (laid out by device memory offset), the boot loader and the RAM loader, and the
// version of the main image. Copies are deep: every copy owns its own buffers.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cable/version_text.h"
#include "firmware/section_table.h"

namespace tavix {

class CFirmwareImage {
 public:
  explicit CFirmwareImage(int kind = 0) : kind_(kind) {}

  // Frees the three buffers and sets the version to 0; the kind stays.
  void Release();

  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }

  // Packed decimal digits, 0x123 = 1.23; 0 = no firmware found.
  std::uint32_t GetVersion() const { return version_; }
  void SetVersion(std::uint32_t version) { version_ = version; }
  // "%1d.%1d%1d" of the three version digits.
  std::string GetVersionText() const;

  // An empty buffer stands for "not loaded". Sizes are the buffer sizes (at least
  // 512 KiB each when loaded), not the file sizes.
  std::vector<std::uint8_t>& MainImage() { return mainImage_; }
  const std::vector<std::uint8_t>& MainImage() const { return mainImage_; }
  std::vector<std::uint8_t>& BootLoaderImage() { return bootLoaderImage_; }
  const std::vector<std::uint8_t>& BootLoaderImage() const { return bootLoaderImage_; }
  std::vector<std::uint8_t>& LoaderImage() { return loaderImage_; }
  const std::vector<std::uint8_t>& LoaderImage() const { return loaderImage_; }
  bool HasMainImage() const { return !mainImage_.empty(); }
  int MainSize() const { return static_cast<int>(mainImage_.size()); }
  int BootLoaderSize() const { return static_cast<int>(bootLoaderImage_.size()); }
  int LoaderSize() const { return static_cast<int>(loaderImage_.size()); }

  // The regions the update writes, the address base and the bytes a mode transfers
  // for this image's kind.
  const SectionTable& GetSectionTable() const { return SectionTableOfKind(kind_); }
  std::uint32_t GetBase() const { return AddressBaseOfKind(kind_); }
  std::uint32_t GetTotalBytes(int mode) const { return TotalBytesOfKind(kind_, mode); }

  // True when a main image is loaded and its boot loader identity (4 bytes at 0x2FF8)
  // differs from bytes 8 to 11 of the device's 16-byte boot identity. A shorter
  // identity than 12 bytes counts as differing.
  bool BootIdDiffers(std::span<const std::uint8_t> bootIdentity) const;

 private:
  std::vector<std::uint8_t> bootLoaderImage_;
  std::vector<std::uint8_t> mainImage_;
  std::vector<std::uint8_t> loaderImage_;
  int kind_ = 0;
  std::uint32_t version_ = 0;
};


}  // namespace tavix
