// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavix {

CRegularFile::~CRegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool CRegularFile::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return false;
  struct stat info {};
  // Checks the opened descriptor, not the path, which could name another file by now.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    // Keeps the destructor from closing the same number twice.
    fd_ = -1;
    return false;
  }
  size_ = static_cast<std::size_t>(info.st_size);
  return true;
}

bool CRegularFile::ReadExactly(void* out, std::size_t count) {
  if (fd_ < 0) return false;
  auto* bytes = static_cast<std::uint8_t*>(out);
  while (count > 0) {
    ssize_t got = ::read(fd_, bytes, count);
    if (got < 0 && errno == EINTR) continue;
    // 0 is the end of the file; bytes read so far stay in out.
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace tavix
