// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening the files of the firmware folder for reading. Only regular files are read,
// and opening never blocks: a FIFO or device node that happens to carry a firmware
// file's name must not hang a search.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix {

class CRegularFile {
 public:
  CRegularFile() = default;
  ~CRegularFile();
  CRegularFile(const CRegularFile&) = delete;
  CRegularFile& operator=(const CRegularFile&) = delete;

  // False when the path cannot be opened or is no regular file.
  bool Open(const std::string& path);
  std::size_t Size() const { return size_; }
  // Reads exactly count bytes; false when the file ends early or a read fails.
  bool ReadExactly(void* out, std::size_t count);

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace tavix
