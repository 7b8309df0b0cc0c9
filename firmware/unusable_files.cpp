// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmware/unusable_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "firmware/file_finder.h"

namespace tavix {
namespace {

// Why a file that would not open did not: the system's error, or 0 for no regular file.
int OpenError(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace

std::vector<SUnusableFile> UnusableMainFiles(const std::string& folder, int kind) {
  std::vector<SUnusableFile> unusable;
  std::vector<std::uint8_t> buffer;
  for (const std::string& path : MainFileCandidates(folder, kind)) {
    const EImageRead read = ReadImageFile(path, 0xFF, &buffer);
    if (read == EImageRead::kOk) break;
    unusable.push_back({path, read, read == EImageRead::kCannotOpen ? OpenError(path) : 0});
  }
  return unusable;
}

}  // namespace tavix
