// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/namespace_lab.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace tavix::bench {
namespace {

// A signal handler receives only the signal number, so it reaches the lab through this pointer,
// which is null when no lab exists.
CNamespaceLab* g_lab = nullptr;

void RemoveLabAndExit(int signal) {
  if (g_lab) g_lab->Remove();
  // _Exit runs no destructors, hence the explicit removal above; SIGINT (2) gives exit code 130.
  std::_Exit(128 + signal);
}

}  // namespace

// The namespace the benchmark started in is kept open: netns.sh ends every process still
// inside the lab when it removes it, so the benchmark steps out first.
CNamespaceLab::CNamespaceLab(std::string program, int devices)
    : program_(std::move(program)),
      name_("tavix-" + program_ + "-" + std::to_string(::getpid())),
      home_(::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
  g_lab = this;
  std::signal(SIGINT, RemoveLabAndExit);
  std::signal(SIGTERM, RemoveLabAndExit);
  const std::string up = Script() + " up " + name_ + " " + std::to_string(devices) + " >/dev/null 2>&1";
  // The script's output is discarded, so its exit status alone decides whether the lab counts as
  // ready.
  ready_ = std::system(up.c_str()) == 0;
}

CNamespaceLab::~CNamespaceLab() {
  Remove();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  g_lab = nullptr;
  // Closed last, because Remove needs this descriptor to step out of the lab.
  if (home_ >= 0) ::close(home_);
}

void CNamespaceLab::Remove() {
  if (removed_) return;
  // Set before the work, so the destructor does nothing after an earlier call, even one that
  // failed.
  removed_ = true;
  if (home_ < 0 || ::setns(home_, CLONE_NEWNET) != 0) {
    std::fprintf(stderr, "%s: cannot leave the lab; remove it with netns.sh down %s\n", program_.c_str(),
                 name_.c_str());
    return;
  }
  const std::string down = Script() + " down " + name_ + " >/dev/null 2>&1";
  if (std::system(down.c_str()) != 0) std::fprintf(stderr, "%s: could not remove %s\n", program_.c_str(), name_.c_str());
}

bool CNamespaceLab::Enter(const std::string& netns) {
  const std::string path = "/run/netns/" + netns;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // setns moves only the calling thread, which stays there after the descriptor is closed; on
  // failure it remains where it was.
  const bool entered = ::setns(fd, CLONE_NEWNET) == 0;
  ::close(fd);
  return entered;
}

std::string CNamespaceLab::Script() { return std::string(TAVIX_SOURCE_DIR) + "/scripts/netns.sh"; }

}  // namespace tavix::bench
