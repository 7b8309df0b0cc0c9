// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tavix::testing {

// A fresh folder under the system's temporary folder, removed with its contents.
class CTempDir {
 public:
  CTempDir();
  ~CTempDir();
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (creating folders) and returns its path.
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

std::string ReadWholeFile(const std::string& path);

}  // namespace tavix::testing
