// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavix {
namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool MakeFolders(const std::string& dir, mode_t mode, std::string* error) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
      *error = Reason(part);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

bool ReplaceFileWhole(const std::string& path, const std::string& text, mode_t mode, std::string* error) {
  // The temporary name carries the process id, so two programs writing the same file
  // never write into each other's temporary file; O_EXCL refuses a leftover of ours.
  const std::string temporary = path + ".tmp." + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0 && errno == EEXIST) {
    // A process of ours with the same id died between create and rename.
    ::unlink(temporary.c_str());
    return ReplaceFileWhole(path, text, mode, error);
  }
  if (fd < 0) {
    *error = Reason(temporary);
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) *error = Reason(path);
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = Reason(path);
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    *error = Reason(path);
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename is on the disk only once the folder is.
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    const bool synced = ::fsync(folder) == 0;
    if (!synced) *error = Reason(FolderOf(path));
    ::close(folder);
    return synced;
  }
  return true;
}

}  // namespace tavix
