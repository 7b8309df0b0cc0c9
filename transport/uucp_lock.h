// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The UUCP lock file this program writes while it has a serial port open, so that
// minicom, picocom, ModemManager and a second Tavix keep off the port. The file is
// removed when the lock ends, at exit and when an ending signal (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT) that would end the program arrives.
#include <sys/types.h>

#include <string>

namespace tavix {

class CUucpLock {
 public:
  enum class Result {
    kTaken,     // the file is ours
    kHeld,      // a live process holds the port: leave it alone
    kUnlocked,  // the lock folder cannot be written: the port is used without a file
  };

  CUucpLock() = default;
  ~CUucpLock() { Release(); }
  CUucpLock(const CUucpLock&) = delete;
  CUucpLock& operator=(const CUucpLock&) = delete;

  // Writes the lock file of devicePath in lockDir; a stale one is replaced.
  Result Acquire(const std::string& lockDir, const std::string& devicePath);
  // True while the file is ours.
  bool Held() const { return !path_.empty(); }
  // The owner found by the last Acquire that gave kHeld.
  pid_t Holder() const { return holder_; }
  void Release();

 private:
  std::string path_;
  int slot_ = -1;
  pid_t holder_ = 0;
};

// Makes the lock files go with the program however it ends that this program can see:
// normal exit and the ending signals whose action is still the default. Called once
// at start; Acquire calls it too.
void InstallPortLockCleanup();

}  // namespace tavix
