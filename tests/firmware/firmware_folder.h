// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A temporary firmware folder that the catalogue searches while the object lives.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/fwgen/fwgen.h"
#include "tests/support/temp_dir.h"

namespace tavix::testing {

class CFirmwareFolder {
 public:
  CFirmwareFolder();   // an empty folder <tmp>/BS, set as the firmware folder
  ~CFirmwareFolder();  // back to the default firmware folder
  CFirmwareFolder(const CFirmwareFolder&) = delete;
  CFirmwareFolder& operator=(const CFirmwareFolder&) = delete;

  // Writes the generated files into the folder; the folder option is filled in.
  void Generate(fwgen::SFolderOptions options = {});
  void Generate(int kind, std::uint32_t version, bool masked = false);

  const std::string& Dir() const { return dir_; }  // ends in '/'
  std::string File(const std::string& name) const { return dir_ + name; }
  void WriteImage(const std::string& name, std::span<const std::uint8_t> image, bool masked = false) const;
  void WriteBytes(const std::string& name, std::span<const std::uint8_t> bytes) const;
  void WriteText(const std::string& name, const std::string& text) const;
  void Remove(const std::string& name) const;
  std::vector<std::uint8_t> Read(const std::string& name) const;

 private:
  CTempDir temp_;
  std::string dir_;
};

}  // namespace tavix::testing
