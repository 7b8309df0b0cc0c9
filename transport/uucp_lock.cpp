// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/uucp_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "transport/port_survey.h"

namespace tavix {
namespace {

// The files this process holds, in a form a signal handler may read: fixed slots,
// each published with its flag.
constexpr std::size_t kSlots = 64;
constexpr std::size_t kPathRoom = 512;
struct Slot {
  std::atomic<bool> used{false};
  char path[kPathRoom] = {};
};
std::array<Slot, kSlots> gSlots;
std::mutex gSlotsMutex;

void RemoveAllHeldLocks() {
  for (Slot& slot : gSlots) {
    if (slot.used.load()) ::unlink(slot.path);
  }
}

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnEndingSignal(int signalNumber) {
  RemoveAllHeldLocks();
  // Then the signal does what it would have done.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signalNumber, &fallback, nullptr);
  ::raise(signalNumber);
}

int TakeSlot(const std::string& path) {
  if (path.size() >= kPathRoom) return -1;
  std::lock_guard lock(gSlotsMutex);
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (gSlots[i].used.load()) continue;
    std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
    gSlots[i].used.store(true);
    return static_cast<int>(i);
  }
  return -1;
}

void FreeSlot(int slot) {
  if (slot < 0) return;
  std::lock_guard lock(gSlotsMutex);
  gSlots[static_cast<std::size_t>(slot)].used.store(false);
}

}  // namespace

void InstallPortLockCleanup() {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(RemoveAllHeldLocks); });
  for (int signalNumber : kCleanedSignals) {
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0) continue;
    // A program (or a scope of it) that handles the signal itself ends in its own way;
    // only the default action would leave the files behind.
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction cleanup {};
    cleanup.sa_handler = OnEndingSignal;
    sigemptyset(&cleanup.sa_mask);
    for (int other : kCleanedSignals) sigaddset(&cleanup.sa_mask, other);
    ::sigaction(signalNumber, &cleanup, nullptr);
  }
}

CUucpLock::Result CUucpLock::Acquire(const std::string& lockDir, const std::string& devicePath) {
  Release();
  holder_ = 0;
  InstallPortLockCleanup();
  const std::string path = UucpLockPath(lockDir, devicePath);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) {
      // The HDB form: the PID in ten characters and a newline.
      char text[16];
      const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
      const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
      ::close(fd);
      if (!written) {
        ::unlink(path.c_str());
        return Result::kUnlocked;
      }
      path_ = path;
      slot_ = TakeSlot(path);
      return Result::kTaken;
    }
    if (errno != EEXIST) return Result::kUnlocked;
    if (const pid_t owner = LiveLockOwner(path)) {
      holder_ = owner;
      return Result::kHeld;
    }
    // A file of ours would be a second channel on the same port; the port's own lock
    // keeps that one off. Anything else is stale: it goes.
    char text[32] = {};
    const int existing = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (existing >= 0) {
      const ssize_t n = ::read(existing, text, sizeof text - 1);
      ::close(existing);
      if (n > 0 && std::strtol(text, nullptr, 10) == ::getpid()) return Result::kHeld;
    }
    ::unlink(path.c_str());
  }
  return Result::kUnlocked;
}

void CUucpLock::Release() {
  if (path_.empty()) return;
  FreeSlot(slot_);
  slot_ = -1;
  ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace tavix
