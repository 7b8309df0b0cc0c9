// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/firmware/firmware_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "firmware/firmware_folder.h"

namespace tavix::testing {

// dir_ is built from temp_, which must therefore stay declared before it in the class; the final
// slash lets File append a name directly.
CFirmwareFolder::CFirmwareFolder() : dir_(temp_.Path() + "/BS/") {
  std::filesystem::create_directories(dir_);
  SetFirmwareDirectory(dir_);
}

CFirmwareFolder::~CFirmwareFolder() { SetFirmwareDirectory(""); }

void CFirmwareFolder::Generate(fwgen::SFolderOptions options) {
  options.outDir = dir_;
  std::string error;
  ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
}

void CFirmwareFolder::Generate(int kind, std::uint32_t version, bool masked) {
  fwgen::SFolderOptions options;
  options.kinds = {{kind, version}};
  options.masked = masked;
  Generate(options);
}

void CFirmwareFolder::WriteImage(const std::string& name, std::span<const std::uint8_t> image, bool masked) const {
  std::string error;
  ASSERT_TRUE(fwgen::WriteImageFile(File(name), image, masked, &error)) << error;
}

void CFirmwareFolder::WriteBytes(const std::string& name, std::span<const std::uint8_t> bytes) const {
  std::string error;
  ASSERT_TRUE(fwgen::WriteBytes(File(name), bytes, &error)) << error;
}

void CFirmwareFolder::WriteText(const std::string& name, const std::string& text) const {
  // A name such as ../Version.txt lands beside BS, in the temporary directory.
  temp_.Write("BS/" + name, text);
}

void CFirmwareFolder::Remove(const std::string& name) const {
  std::error_code ec;
  std::filesystem::remove(File(name), ec);
}

std::vector<std::uint8_t> CFirmwareFolder::Read(const std::string& name) const {
  std::string bytes = ReadWholeFile(File(name));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace tavix::testing
