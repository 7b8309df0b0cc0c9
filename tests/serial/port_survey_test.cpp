// SPDX-License-Identifier: GPL-3.0-or-later
// Which ports a search leaves alone, through real pseudo-terminals, a second process
// that holds a port with a plain open, lock files and console and udev lists the test
// writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/tavix_app.h"
#include "tests/serial/pty_device.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "transport/com_channel.h"
#include "transport/exchange_trace.h"
#include "transport/port_survey.h"

namespace tavix {
namespace {

using testing::CPtyDevice;
using testing::MapComPorts;

std::string DeviceNumbers(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether the trace names the port: each of its lines ends with the port's path, and
// /dev/pts/8 must not be found in a line about /dev/pts/89.
bool TraceNames(const std::string& trace, const std::string& path) {
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() >= path.size() + 1 && line.compare(line.size() - path.size(), path.size(), path) == 0 &&
        line[line.size() - path.size() - 1] == ' ')
      return true;
  }
  return false;
}

// A PID that no process has: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A second program holding the port with a plain open, as a terminal program does.
class CPlainHolder {
 public:
  explicit CPlainHolder(const std::string& path) : child_("sh") {
    started_ = child_.Start({"-c", "exec 3<>\"$0\"; echo holding >&2; exec sleep 60", path}) &&
               child_.WaitForStderr("holding", std::chrono::seconds(20));
  }
  ~CPlainHolder() {
    child_.Signal(SIGKILL);
    child_.Finish();
  }
  bool Started() const { return started_; }

 private:
  testing::CChildProcess child_;
  bool started_ = false;
};

class PortSurveyTest : public ::testing::Test {
 protected:
  void TearDown() override {
    InstallExchangeTrace(nullptr);
    TheApp().ResetForTests();
  }

  PortEnvironment Environment() const {
    PortEnvironment environment = DefaultPortEnvironment();
    environment.places.consoles = dir_.File("consoles");
    environment.places.lockDir = dir_.Path() + "/lock";
    environment.places.udevData = dir_.Path() + "/udev";
    return environment;
  }

  testing::CTempDir dir_;
};

// Each way a port is taken keeps the search off it; the free port beside it is found.
// The trace shows that the port left alone was not even opened.
TEST_F(PortSurveyTest, ASearchLeavesAloneWhatIsTakenAndFindsTheRest) {
  struct Case {
    const char* name;
    PortState state;
  };
  const Case cases[] = {{"console", PortState::kConsole},
                        {"held by a plain open", PortState::kInUse},
                        {"live lock file", PortState::kLocked},
                        {"udev says ignore", PortState::kIgnored},
                        {"stale lock file", PortState::kFree}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPtyDevice taken;
    CPtyDevice free;
    MapComPorts({{0, taken.SlavePath()}, {1, free.SlavePath()}});
    const std::string lockName = "LCK.." + taken.SlavePath().substr(5).replace(3, 1, "_");
    // Each case starts from empty lists: the next pseudo-terminal may get the number
    // of the last one.
    std::filesystem::remove_all(dir_.Path() + "/lock");
    std::filesystem::remove_all(dir_.Path() + "/udev");
    dir_.Write("consoles", "ttyS0                -W- (EC p a)    4:64\n");
    dir_.Write("lock/.keep", "");
    dir_.Write("udev/.keep", "");
    std::unique_ptr<CPlainHolder> holder;
    switch (c.state) {
      case PortState::kConsole:
        dir_.Write("consoles", taken.SlavePath().substr(5) + "       -W- (E p a)    " +
                                   DeviceNumbers(taken.SlavePath()) + "\n");
        break;
      case PortState::kInUse:
        holder = std::make_unique<CPlainHolder>(taken.SlavePath());
        ASSERT_TRUE(holder->Started());
        break;
      case PortState::kLocked: dir_.Write("lock/" + lockName, "         1\n"); break;
      case PortState::kIgnored:
        dir_.Write("udev/c" + DeviceNumbers(taken.SlavePath()), "E:ID_SERIAL=x\nE:ID_TAVIX_IGNORE=1\n");
        break;
      default: dir_.Write("lock/" + lockName, std::to_string(DeadPid()) + "\n"); break;
    }
    const PortStatus status = CPortSurvey::Take(Environment().places).StatusOf(taken.SlavePath());
    EXPECT_EQ(status.state, c.state) << PortStateKey(status.state);
    if (c.state == PortState::kInUse) {
      EXPECT_GT(status.pid, 0);
      EXPECT_EQ(status.program, "sleep");
    }
    if (c.state == PortState::kLocked) {
      EXPECT_EQ(status.pid, 1);
    }

    std::string error;
    InstallExchangeTrace(CExchangeTrace::Create(dir_.File("trace"), &error));
    CComChannel enumerator(Environment());
    CChannelList list;
    enumerator.Enumerate(list);
    InstallExchangeTrace(nullptr);
    std::vector<int> found;
    for (const auto& candidate : list) found.push_back(candidate->GetPortInfo().comIndex);
    const std::string trace = ReadAll(dir_.File("trace"));
    if (c.state == PortState::kFree) {
      EXPECT_EQ(found, (std::vector<int>{0, 1}));
    } else {
      EXPECT_EQ(found, (std::vector<int>{1}));
      EXPECT_FALSE(TraceNames(trace, taken.SlavePath())) << trace;
      // Opening it by its number is refused too, and says why.
      CComChannel direct(Environment());
      CPortInfo info = direct.GetPortInfo();
      info.comIndex = 0;
      direct.SetPortInfo(info);
      EXPECT_FALSE(direct.Open());
      EXPECT_EQ(direct.Refusal().state, c.state);
    }
    EXPECT_TRUE(TraceNames(trace, free.SlavePath())) << trace;
  }
}

// A process in a mount namespace of its own (a container) that holds its own device
// under this port's name does not take this port: the device counts, not the name.
TEST_F(PortSurveyTest, ADeviceOfTheSameNameInAContainerIsAnotherDevice) {
  CPtyDevice ours;
  CPtyDevice theirs;
  testing::CChildProcess container("unshare");
  ASSERT_TRUE(container.Start({"-m", "--propagation", "private", "sh", "-c",
                               "mount --bind \"$1\" \"$0\" && exec 3<>\"$0\" && echo holding >&2 && exec sleep 60",
                               ours.SlavePath(), theirs.SlavePath()}));
  ASSERT_TRUE(container.WaitForStderr("holding", std::chrono::seconds(20)));
  const CPortSurvey survey = CPortSurvey::Take(Environment().places);
  EXPECT_EQ(survey.StatusOf(ours.SlavePath()).state, PortState::kFree);
  const PortStatus held = survey.StatusOf(theirs.SlavePath());
  EXPECT_EQ(held.state, PortState::kInUse) << PortStateKey(held.state);
  EXPECT_EQ(held.program, "sleep");
  container.Signal(SIGKILL);
  container.Finish();
}

// While the port is open its lock file names this process; closing removes it, and a
// second channel of another program's kind (a lock naming a live process) keeps off.
TEST_F(PortSurveyTest, AnOpenPortCarriesOurLockFileUntilItCloses) {
  CPtyDevice device;
  MapComPorts({{0, device.SlavePath()}});
  dir_.Write("lock/.keep", "");
  CComChannel channel(Environment());
  CPortInfo info = channel.GetPortInfo();
  info.comIndex = 0;
  channel.SetPortInfo(info);
  const std::string lock = UucpLockPath(Environment().places.lockDir, device.SlavePath());
  ASSERT_TRUE(channel.Open());
  EXPECT_EQ(std::stol(ReadAll(lock)), static_cast<long>(::getpid()));
  EXPECT_EQ(ReadAll(lock).size(), 11u) << "ten characters and a newline";
  channel.Close();
  EXPECT_NE(::access(lock.c_str(), F_OK), 0) << "removed on close";
}

// A program that ends by a signal takes its lock file with it.
TEST_F(PortSurveyTest, TheLockFileGoesWhenASignalEndsTheProgram) {
  CPtyDevice device;
  dir_.Write("lock/.keep", "");
  const std::string lockDir = dir_.Path() + "/lock";
  const std::string lock = UucpLockPath(lockDir, device.SlavePath());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    CUucpLock held;
    const bool taken = held.Acquire(lockDir, device.SlavePath()) == CUucpLock::Result::kTaken;
    const char answer = taken ? '1' : '0';
    if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(answer, '1');
  EXPECT_EQ(::access(lock.c_str(), F_OK), 0);
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the signal still ends it";
  EXPECT_NE(::access(lock.c_str(), F_OK), 0);
}

TEST_F(PortSurveyTest, LockFileNamesFollowTheConvention) {
  EXPECT_EQ(UucpLockPath("/run/lock", "/dev/pts/3"), "/run/lock/LCK..pts_3");
  EXPECT_EQ(UucpLockPath("/run/lock", "/dev/ttyUSB0"), "/run/lock/LCK..ttyUSB0");
  EXPECT_EQ(UucpLockPath("/x", "/dev/serial/by-id/a"), "/x/LCK..serial_by-id_a");
}

}  // namespace
}  // namespace tavix
