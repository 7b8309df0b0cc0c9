// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which serial ports this program may touch. A port is left alone (nothing opened,
// nothing sent) when it is the system console, when another process has it open,
// when a live UUCP lock file names it (the convention of minicom, picocom and
// ModemManager), or when udev marks it ID_TAVIX_IGNORE=1. One survey reads the
// console list and the open files of every process once, so that checking 256 ports
// costs one walk over /proc.
#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavix {

enum class PortState { kFree, kInUse, kConsole, kLocked, kIgnored, kNoDevice };

// The stable key of a state, as the terminal's --json gives it.
const char* PortStateKey(PortState state);

struct PortStatus {
  PortState state = PortState::kFree;
  int pid = 0;          // in use or locked: the holder
  std::string program;  // in use: the holder's program name, where it can be read
};

// Where the facts about ports are read. The program reads the real places; a test
// points them elsewhere through the environment (TAVIX_CONSOLE_LIST, TAVIX_LOCK_DIR,
// TAVIX_UDEV_DATA).
struct PortPlaces {
  std::string consoles = "/proc/consoles";
  std::string lockDir = "/run/lock";
  std::string udevData = "/run/udev/data";
  std::string proc = "/proc";

  static PortPlaces FromEnvironment();
};

class CPortSurvey {
 public:
  // Reads the console list and who holds which character device now.
  static CPortSurvey Take(const PortPlaces& places);

  PortStatus StatusOf(const std::string& devicePath) const;

 private:
  PortPlaces places_;
  std::set<dev_t> consoleDevices_;
  std::set<std::string> consoleNames_;  // as /proc/consoles names them: "ttyS0"
  std::multimap<dev_t, pid_t> holders_;  // character devices open in other processes
  // Pseudo-terminal numbers whose master a process holds: that process is the far
  // end of the port (a simulator, a terminal window), not a user of it.
  std::set<std::pair<pid_t, unsigned>> masters_;
};

// The UUCP lock file of a device path: "/dev/pts/3" gives DIR/LCK..pts_3.
std::string UucpLockPath(const std::string& lockDir, const std::string& devicePath);

// The PID a lock file names when that process lives (and is not this one); 0 for no
// file, a stale lock or one of ours.
pid_t LiveLockOwner(const std::string& lockPath);

// The program name of a process ("minicom"); empty when it cannot be read.
std::string ProgramOfProcess(const std::string& procDir, pid_t pid);

}  // namespace tavix
