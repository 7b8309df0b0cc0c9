// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/port_survey.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tavix {
namespace {

// The first pseudo-terminal slave major; slave n is (136 + n / 256, n % 256).
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

// Picks the process and descriptor entries out of a directory listing; "." and ".." fail here too.
// The cast is needed because isdigit is undefined for negative char values.
bool IsNumber(const char* text) {
  if (*text == '\0') return false;
  for (const char* c = text; *c; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
  }
  return true;
}

// A variable that is set but empty counts as unset, so it cannot blank out a path.
std::string FromEnvironmentOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// "ttyS0                -W- (EC p a)    4:64": the name and, where given, the device.
void ReadConsoles(const std::string& path, std::set<std::string>* names, std::set<dev_t>* devices) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    if (!(fields >> name)) continue;
    // Stored before the device is parsed, so a console line without a usable number still protects
    // the port by name.
    names->insert(name);
    const std::size_t colon = line.rfind(':');
    // The device is the last blank-separated field with a colon: for "4:64" the major starts after
    // this blank and the minor after the colon.
    const std::size_t space = line.rfind(' ', colon);
    if (colon == std::string::npos || space == std::string::npos) continue;
    char* end = nullptr;
    const unsigned long major = std::strtoul(line.c_str() + space + 1, &end, 10);
    // The major's digits must run right up to the colon; otherwise the colon belongs to something
    // else in the line.
    if (end != line.c_str() + colon) continue;
    const unsigned long minor = std::strtoul(line.c_str() + colon + 1, &end, 10);
    if (end == line.c_str() + colon + 1) continue;
    devices->insert(makedev(static_cast<unsigned>(major), static_cast<unsigned>(minor)));
  }
}

// The pseudo-terminal number a /dev/ptmx descriptor is the master of; -1 unknown.
long MasterIndex(const std::string& fdinfoPath) {
  std::ifstream in(fdinfoPath);
  std::string line;
  while (std::getline(in, line)) {
    // The label is 10 characters long, and strtol skips the white space after it.
    if (line.rfind("tty-index:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10);
  }
  return -1;
}

bool UdevIgnores(const std::string& udevData, dev_t device) {
  // The file is named after the device number: character device 188:0 is looked up as "c188:0".
  // Without such a file the port is not ignored.
  std::ifstream in(udevData + "/c" + std::to_string(major(device)) + ":" + std::to_string(minor(device)));
  std::string line;
  while (std::getline(in, line)) {
    if (line == "E:ID_TAVIX_IGNORE=1") return true;
  }
  return false;
}

}  // namespace

const char* PortStateKey(PortState state) {
  switch (state) {
    case PortState::kFree: return "free";
    case PortState::kInUse: return "in-use";
    case PortState::kConsole: return "console";
    case PortState::kLocked: return "locked";
    case PortState::kIgnored: return "ignored";
    case PortState::kNoDevice: return "no-device";
  }
  return "free";
}

PortPlaces PortPlaces::FromEnvironment() {
  PortPlaces places;
  places.consoles = FromEnvironmentOr("TAVIX_CONSOLE_LIST", places.consoles);
  places.lockDir = FromEnvironmentOr("TAVIX_LOCK_DIR", places.lockDir);
  places.udevData = FromEnvironmentOr("TAVIX_UDEV_DATA", places.udevData);
  return places;
}

// Consoles are read first, so they are known even when the process directory cannot be opened.
// Holders and pseudo-terminal masters then come from one pass over the other processes'
// descriptors.
CPortSurvey CPortSurvey::Take(const PortPlaces& places) {
  CPortSurvey survey;
  survey.places_ = places;
  ReadConsoles(places.consoles, &survey.consoleNames_, &survey.consoleDevices_);

  const pid_t self = ::getpid();
  DIR* proc = ::opendir(places.proc.c_str());
  if (proc == nullptr) return survey;
  char link[64];
  while (dirent* process = ::readdir(proc)) {
    if (!IsNumber(process->d_name)) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(process->d_name, nullptr, 10));
    // Ports this program has open itself must not count as held by another.
    if (pid == self) continue;
    const std::string fdDir = places.proc + "/" + process->d_name + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (fds == nullptr) continue;  // gone meanwhile, or another user's
    while (dirent* fd = ::readdir(fds)) {
      if (!IsNumber(fd->d_name)) continue;
      const std::string fdPath = fdDir + "/" + fd->d_name;
      // Sockets, pipes and files are most of what is open: the link says so without
      // a look at the inode.
      const ssize_t n = ::readlink(fdPath.c_str(), link, sizeof link - 1);
      if (n <= 0) continue;
      // readlink writes no terminator; the size passed to it left a byte free for this one. A
      // longer target is cut to 63 characters, which still suffices for the prefix test.
      link[n] = '\0';
      if (std::strncmp(link, "/dev/", 5) != 0) continue;
      // Every master is opened through the same multiplexer node, so its device number does not
      // tell which terminal it serves; fdinfo does.
      if (std::strcmp(link, "/dev/ptmx") == 0 || std::strcmp(link, "/dev/pts/ptmx") == 0) {
        const long index = MasterIndex(places.proc + "/" + process->d_name + "/fdinfo/" + fd->d_name);
        if (index >= 0) survey.masters_.insert({pid, static_cast<unsigned>(index)});
        continue;
      }
      // The device itself, not the name the link gives: a process in a container (a
      // mount namespace of its own) may hold a "/dev/ttyUSB0" that is another device
      // than this one's, and an alias such as /dev/serial/by-id/... is the port.
      struct stat opened {};
      if (::stat(fdPath.c_str(), &opened) != 0 || !S_ISCHR(opened.st_mode)) continue;
      // A process with the device open twice is entered twice; StatusOf stops at the first entry
      // that counts.
      survey.holders_.insert({opened.st_rdev, pid});
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return survey;
}

// The first check that matches decides, so a console that is also locked reports as console.
// Consoles and holders are as Take found them, while the device node, udev's mark and the lock
// file are read anew on each call.
PortStatus CPortSurvey::StatusOf(const std::string& devicePath) const {
  PortStatus status;
  struct stat info {};
  if (::stat(devicePath.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
    status.state = PortState::kNoDevice;
    return status;
  }
  const dev_t device = info.st_rdev;
  const std::string name = devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : devicePath;
  // The number catches a console reached through an alias path; the name catches one listed
  // without a number.
  if (consoleDevices_.count(device) || consoleNames_.count(name)) {
    status.state = PortState::kConsole;
    return status;
  }
  if (UdevIgnores(places_.udevData, device)) {
    status.state = PortState::kIgnored;
    return status;
  }
  // Checked before the holders: a program that both locks and opens the port is reported as the
  // lock's owner.
  if (const pid_t owner = LiveLockOwner(UucpLockPath(places_.lockDir, devicePath))) {
    status.state = PortState::kLocked;
    status.pid = owner;
    status.program = ProgramOfProcess(places_.proc, owner);
    return status;
  }
  const unsigned deviceMajor = major(device);
  const bool isPtySlave = deviceMajor >= kPtySlaveMajorFirst && deviceMajor <= kPtySlaveMajorLast;
  // Slave 137:4 gives (137 - 136) * 256 + 4 = 260. For other devices the value means nothing and
  // is not used.
  const unsigned ptyIndex = (deviceMajor - kPtySlaveMajorFirst) * 256 + minor(device);
  auto [first, last] = holders_.equal_range(device);
  for (auto it = first; it != last; ++it) {
    // The process at the far end may have the slave open as well; holding the master exempts it,
    // and the search goes on to other holders.
    if (isPtySlave && masters_.count({it->second, ptyIndex})) continue;
    status.state = PortState::kInUse;
    status.pid = it->second;
    status.program = ProgramOfProcess(places_.proc, it->second);
    return status;
  }
  return status;
}

std::string UucpLockPath(const std::string& lockDir, const std::string& devicePath) {
  std::string name = devicePath.rfind("/dev/", 0) == 0 ? devicePath.substr(5) : devicePath;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return lockDir + "/LCK.." + name;
}

pid_t LiveLockOwner(const std::string& lockPath) {
  // A symbolic link in place of the lock file is not followed and counts as no lock, like a file
  // that cannot be opened.
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  char text[64] = {};
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return 0;
  long pid = 0;
  char* end = nullptr;
  const char* start = text;
  while (*start == ' ') ++start;
  pid = std::strtol(start, &end, 10);
  // Text is tried first; the binary form is considered only when no number could be read and the
  // file holds exactly the size of an int.
  if (end == start && n == static_cast<ssize_t>(sizeof(int))) {
    // The old binary form: the PID as a machine integer.
    int binary = 0;
    std::memcpy(&binary, text, sizeof binary);
    pid = binary;
  }
  // Zero and negative numbers must go before the kill below, where they would address process
  // groups instead of one process.
  if (pid <= 0 || pid == ::getpid()) return 0;
  // A lock whose owner is dead is stale and does not count.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return 0;
  // Signal 0 only tests for existence. A refusal such as EPERM means the process lives under
  // another user, so the lock still counts.
  return static_cast<pid_t>(pid);
}

// The name stays empty when the process has ended, because getline then reads nothing. Linux cuts
// comm to 15 characters, so longer program names come back shortened.
std::string ProgramOfProcess(const std::string& procDir, pid_t pid) {
  std::ifstream in(procDir + "/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace tavix
