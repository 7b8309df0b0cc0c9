// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/hotplug/private_devices.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tavix::testing {
namespace {

constexpr char kClassTty[] = "/sys/class/tty";

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// Runs while the program is still one thread, so that every thread and child it
// starts later shares the namespace.
std::string EnterPrivateDeviceTree() {
  if (::unshare(CLONE_NEWNS) != 0) return Failed("a mount namespace (needs root)");
  // Mounts made here must not reach the machine's own namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("private mounts");
  if (::mount("tavix-test", kClassTty, "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k") != 0) {
    return Failed(std::string("tmpfs on ") + kClassTty);
  }
  // Lock files name ports by their path: another test program's ttyUSB0 is not this
  // one's.
  if (::mount("tavix-test", "/run/lock", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=64k,mode=1777") != 0) {
    return Failed("tmpfs on /run/lock");
  }
  // The overlay's own layers and the mounts below /dev that it would hide wait in a
  // scratch tmpfs, which is let go once /dev is in place.
  char scratch[] = "/tmp/tavix-devices-XXXXXX";
  if (::mkdtemp(scratch) == nullptr) return Failed("a scratch folder");
  const std::string base = scratch;
  std::string problem;
  if (::mount("tavix-test", scratch, "tmpfs", MS_NOSUID, "size=1m") != 0) {
    problem = Failed("tmpfs on " + base);
  } else {
    for (const char* folder : {"/upper", "/work", "/pts", "/shm"}) ::mkdir((base + folder).c_str(), 0755);
    const std::string options = "lowerdir=/dev,upperdir=" + base + "/upper,workdir=" + base + "/work";
    if (::mount("/dev/pts", (base + "/pts").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      problem = Failed("keeping /dev/pts");
    } else if (::mount("/dev/shm", (base + "/shm").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      problem = Failed("keeping /dev/shm");
    } else if (::mount("tavix-test", "/dev", "overlay", 0, options.c_str()) != 0) {
      problem = Failed("an overlay on /dev");
    } else if (::mount((base + "/pts").c_str(), "/dev/pts", nullptr, MS_MOVE, nullptr) != 0 ||
               ::mount((base + "/shm").c_str(), "/dev/shm", nullptr, MS_MOVE, nullptr) != 0) {
      problem = Failed("putting back /dev/pts and /dev/shm");
    }
    ::umount2(scratch, MNT_DETACH);
  }
  ::rmdir(scratch);
  return problem;
}

}  // namespace

const std::string& PrivateDeviceTreeProblem() {
  static const std::string problem = EnterPrivateDeviceTree();
  return problem;
}

// Before main: see EnterPrivateDeviceTree.
[[maybe_unused]] const bool kEnteredBeforeMain = PrivateDeviceTreeProblem().empty();

bool PlugInPort(const std::string& name, const std::string& ptyPath, std::string* error) {
  // Outside the tree of its own the program must not add to the machine's /dev.
  if (!PrivateDeviceTreeProblem().empty()) {
    *error = PrivateDeviceTreeProblem();
    return false;
  }
  struct stat terminal {};
  if (::stat(ptyPath.c_str(), &terminal) != 0 || !S_ISCHR(terminal.st_mode)) {
    *error = Failed(ptyPath);
    return false;
  }
  // The terminal's own node is bound there: a node made with its numbers elsewhere
  // would not open, as a pseudo-terminal opens only through its devpts.
  const std::string node = "/dev/" + name;
  const int placeholder = ::open(node.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  if (placeholder < 0) {
    *error = Failed(node);
    return false;
  }
  ::close(placeholder);
  if (::mount(ptyPath.c_str(), node.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    *error = Failed("binding " + ptyPath + " to " + node);
    ::unlink(node.c_str());
    return false;
  }
  const std::filesystem::path entry = std::filesystem::path(kClassTty) / name;
  std::error_code ec;
  std::filesystem::create_directories(entry / "device", ec);
  if (ec) {
    *error = entry.string() + ": " + ec.message();
    ::umount2(node.c_str(), MNT_DETACH);
    ::unlink(node.c_str());
    return false;
  }
  std::ofstream(entry / "dev") << major(terminal.st_rdev) << ":" << minor(terminal.st_rdev) << "\n";
  return true;
}

void PullOutPort(const std::string& name) {
  // Outside the tree of its own the program must not take a node from the machine's.
  if (!PrivateDeviceTreeProblem().empty()) return;
  const std::string node = "/dev/" + name;
  ::umount2(node.c_str(), MNT_DETACH);
  ::unlink(node.c_str());
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(kClassTty) / name, ec);
}

}  // namespace tavix::testing
