// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/netns.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tavix::testing {
namespace {

// Runs test bodies in forked children that change their network namespace first, and sets up lab
// namespaces through a shell script. RunInPrivateNetns and RunInNetns differ in the enter step
// they hand to RunInChild, which forks, runs enter and then body in the child, and turns a bad end
// into a failure of the current test. Memory is not shared after the fork, so these exit codes, or
// the signal that ended the child, are all the parent learns. CNetnsLab gets its namespaces and
// their addresses by parsing what RunCommand captures.
enum ChildExit { kBodyPassed = 0, kBodyFailed = 1, kNoNamespace = 2 };

bool BringLoopbackUp() {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(s, SIOCGIFFLAGS, &request) == 0;
  if (ok) {
    // The flags are read first and written back with one bit added, so the interface keeps the
    // others.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ioctl(s, SIOCSIFFLAGS, &request) == 0;
  }
  close(s);
  return ok;
}

// Failures the current test recorded from part `first` on.
bool FailedSince(int first) {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = first; i < result->total_part_count(); ++i) {
    if (result->GetTestPartResult(i).failed()) return true;
  }
  return false;
}

// Must be called from a running test, because current_test_info() is null outside one.
void RunInChild(const std::function<bool()>& enter, const std::function<void()>& body, int timeoutSeconds,
                const std::string& where) {
  // Text still buffered at the fork would be copied into the child and printed twice.
  std::fflush(stdout);
  std::fflush(stderr);
  // The child inherits the results recorded so far. With 2 parts before the fork it looks only
  // from index 2 on, so an earlier failure is not blamed on this body.
  const int firstPart = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  if (pid == 0) {
    // SIGALRM keeps its default action unless the body changes it, so it ends the child even while
    // a call blocks. A timeout of 0 would set no alarm.
    alarm(static_cast<unsigned>(timeoutSeconds));
    if (!enter()) {
      std::fprintf(stderr, "cannot enter the network namespace %s: %s\n", where.c_str(), std::strerror(errno));
      std::fflush(stderr);
      _exit(kNoNamespace);
    }
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the exit handlers and static destructors copied from the parent, and keeps the
    // child from going on with the remaining tests. It does not flush stdio either, hence the two
    // flushes before it.
    _exit(FailedSince(firstPart) ? kBodyFailed : kBodyPassed);
  }
  int status = 0;
  // A signal that interrupts the wait is no result; the call is repeated until the child has
  // really ended.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return;
    }
  }
  // The signal case comes first because WEXITSTATUS means something only for a child that exited
  // by itself.
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the test body in " << where << " ended by signal " << WTERMSIG(status)
                  << (WTERMSIG(status) == SIGALRM ? " (over its time limit)" : "");
  } else if (WEXITSTATUS(status) == kNoNamespace) {
    ADD_FAILURE() << "the test body could not enter " << where;
  } else if (WEXITSTATUS(status) != kBodyPassed) {
    ADD_FAILURE() << "the test body in " << where << " failed (its failures are printed above)";
  }
}

}  // namespace

void RunInPrivateNetns(const std::function<void()>& body, int timeoutSeconds) {
  RunInChild([] { return unshare(CLONE_NEWNET) == 0 && BringLoopbackUp(); }, body, timeoutSeconds,
             "a private namespace");
}

void RunInNetns(const std::string& netns, const std::function<void()>& body, int timeoutSeconds) {
  RunInChild([&] { return EnterNetns(netns); }, body, timeoutSeconds, netns);
}

bool EnterNetns(const std::string& netns) {
  // The name becomes one component of a path, so a slash could lead out of /run/netns.
  if (netns.empty() || netns.find('/') != std::string::npos) return false;
  int fd = open(("/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Passing CLONE_NEWNET makes the kernel refuse a descriptor of another namespace type. The
  // membership does not depend on the descriptor, which can be closed at once.
  bool ok = setns(fd, CLONE_NEWNET) == 0;
  close(fd);
  return ok;
}

std::string NetnsScript() {
  if (const char* path = std::getenv("TAVIX_NETNS_SCRIPT")) return path;
  // Named by the build rather than taken from __FILE__, which a compiler cache may
  // have made relative.
  return (std::filesystem::path(TAVIX_SOURCE_DIR) / "scripts" / "netns.sh").string();
}

std::string RunCommand(const std::string& command, int* status) {
  std::fflush(stdout);
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (status) *status = -1;
    return output;
  }
  char chunk[256];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
  int result = pclose(pipe);
  // An exit code of 3 gives 3; a command ended by a signal, or a failed pclose, gives -1.
  if (status) *status = (result != -1 && WIFEXITED(result)) ? WEXITSTATUS(result) : -1;
  return output;
}

CNetnsLab::CNetnsLab(int devices) {
  static std::atomic<int> made{0};
  // The PID separates test programs running at the same time and the counter separates labs within
  // one, for example tavix-t4711-1 and tavix-t4711-2.
  name_ = "tavix-t" + std::to_string(getpid()) + "-" + std::to_string(++made);
  int status = -1;
  std::string output =
      RunCommand(NetnsScript() + " up " + name_ + " " + std::to_string(devices) + " 2>&1", &status);
  ready_ = status == 0;
  if (!ready_) std::fprintf(stderr, "netns.sh up %s failed:\n%s\n", name_.c_str(), output.c_str());
}

// Runs whether or not the lab became ready, so what a failed "up" left behind is also handed to
// "down".
CNetnsLab::~CNetnsLab() { RunCommand(NetnsScript() + " down " + name_ + " 2>&1"); }

Ipv4Address CNetnsLab::AddressOf(const std::string& netns) const {
  std::string text = RunCommand(NetnsScript() + " addr " + netns);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  in_addr parsed{};
  // inet_pton accepts only a bare address, which is why trailing newlines and spaces were
  // stripped. Empty output or an error text ends as kNoAddress.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return kNoAddress;
  return FromInAddr(parsed);
}

int CNetnsLab::PrefixLength() const {
  std::string text = RunCommand(NetnsScript() + " cidr " + Pc());
  std::size_t slash = text.find('/');
  return slash == std::string::npos ? -1 : std::atoi(text.c_str() + slash + 1);
}

std::string CNetnsLab::HardwareAddressText(const std::string& netns) const {
  std::string text = RunCommand("ip -n " + netns + " -o link show lan0");
  const std::string key = "link/ether ";
  std::size_t at = text.find(key);
  if (at == std::string::npos) return {};
  // 17 characters are six two-digit bytes with five colons between them.
  return text.substr(at + key.size(), 17);
}

}  // namespace tavix::testing
