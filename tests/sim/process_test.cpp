// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-sim as a process: its printed paths and links, a talk over one of them, and a
// clean end on SIGTERM.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <sstream>

#include "sim_test_support.h"
#include "tests/support/temp_dir.h"

// Runs the real tavix-sim program and judges it from outside: by its output, its device links, its
// answers on the line and its exit status. CSimProcess starts it with standard output on a pipe
// and ends it by a signal. Tests that stop a running simulator first read up to its ready line,
// and only then open ports or send the signal. The variable declared here passes this process's
// environment on to the child.
extern char** environ;

namespace tavix::simtest {
namespace {

// A started tavix-sim with its standard output on a pipe.
class CSimProcess {
 public:
  explicit CSimProcess(const std::vector<std::string>& args) {
    int pipeFds[2];
    // On failure pid_ keeps its -1, so Started() is false and nothing is killed or closed later.
    if (::pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> all = {TAVIX_SIM_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // After a failed spawn the pid's value is not defined; -1 keeps the other methods from
    // signalling a foreign process.
    if (posix_spawn(&pid_, TAVIX_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // With this process's write end closed above, ReadLine sees the end of the output once the
    // child is gone.
    out_ = pipeFds[0];
  }
  ~CSimProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // One line of standard output; empty after `timeout` or at its end.
  std::string ReadLine(milliseconds timeout) {
    std::string line;
    for (;;) {
      pollfd wait{out_, POLLIN, 0};
      // The timeout starts again for each character, so it limits the pause between two of them
      // and not the whole line. A line broken off by it is returned as far as it came.
      if (::poll(&wait, 1, static_cast<int>(timeout.count())) <= 0) return line;
      char c = 0;
      if (::read(out_, &c, 1) != 1) return line;
      if (c == '\n') return line;
      line.push_back(c);
    }
  }

  // Sends `signal` and waits for the end; the exit status, or -1.
  int StopWith(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The pid may be given to another process once it has been waited for, so neither a second
    // call nor the destructor may use it again.
    pid_ = -1;
    // Death by the signal itself gives -1. A result of 0 therefore means that the program caught
    // the signal and ended on its own.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Signal 0 delivers nothing, which leaves only the waiting, without a time limit.
  int Wait() { return StopWith(0); }
  bool Started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

std::string LinkTarget(const std::string& link) {
  char target[4096];
  ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  // readlink writes no closing zero byte, so the length has to come from its result.
  return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

bool Exists(const std::string& path) {
  struct stat info{};
  // lstat looks at the link itself. A link left behind whose device is gone would count as missing
  // with stat.
  return ::lstat(path.c_str(), &info) == 0;
}

TEST(SimProcess, PrintsLinksTalksAndStopsCleanly) {
  testing::CTempDir temp;
  const std::string linkDir = temp.File("links");
  CSimProcess sim({"--cable", "kind=2,version=1.05,nak=1", "--cable", "kind=1,version=2.05", "--link-dir",
                   linkDir, "--com-base", "3"});
  ASSERT_TRUE(sim.Started());

  std::map<std::string, std::string> comPaths;
  bool ready = false;
  bool inSection = false;
  for (std::string line = sim.ReadLine(milliseconds(10000)); !line.empty();
       line = sim.ReadLine(milliseconds(10000))) {
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    if (line.rfind("; tavix-sim ready", 0) == 0) {
      ready = true;
      break;
    }
    if (line == "[SerialPorts]") inSection = true;
    std::size_t equals = line.find('=');
    if (inSection && equals != std::string::npos) comPaths[line.substr(0, equals)] = line.substr(equals + 1);
  }
  ASSERT_TRUE(ready);
  ASSERT_EQ(comPaths.size(), 2u);
  ASSERT_TRUE(comPaths.count("COM3") && comPaths.count("COM4"));
  // Links count from 1 and COM numbers from --com-base, so with base 3 cable1 belongs to COM3 and
  // cable2 to COM4.
  EXPECT_EQ(LinkTarget(linkDir + "/cable1"), comPaths["COM3"]);
  EXPECT_EQ(LinkTarget(linkDir + "/cable2"), comPaths["COM4"]);

  {
    // The block closes both ports before the program is told to stop.
    CTestPort second(linkDir + "/cable2");
    ASSERT_TRUE(second.IsOpen());
    Reply reply = Exchange(second, kVersionFrame);
    ASSERT_TRUE(reply.checkOk);
    EXPECT_EQ(Text(reply.content, 2), "V2.05");

    // The fault given on the command line: the first handshake is refused.
    CTestPort first(comPaths["COM3"]);
    first.WriteByte(STX);
    EXPECT_EQ(first.ReadByte(kAnswerDue), NAK);
    // nak=1 covers a single handshake, used up by the STX above, so this exchange goes through.
    reply = Exchange(first, kVersionFrame);
    ASSERT_TRUE(reply.checkOk);
    EXPECT_EQ(Text(reply.content, 2), "HV1.05");
  }

  EXPECT_EQ(sim.StopWith(SIGTERM), 0);
  EXPECT_FALSE(Exists(linkDir + "/cable1"));
  EXPECT_FALSE(Exists(linkDir + "/cable2"));
}

TEST(SimProcess, SigintStopsToo) {
  CSimProcess sim({"--cable", "kind=8,version=1.00"});
  ASSERT_TRUE(sim.Started());
  std::string line;
  do {
    line = sim.ReadLine(milliseconds(10000));
  } while (!line.empty() && line.rfind("; tavix-sim ready", 0) != 0);
  // The loop ends on an empty line or on the ready line; a line with text means the program is
  // ready.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(sim.StopWith(SIGINT), 0);
}

TEST(SimProcess, HelpAndBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Each of these ends without a signal: help with status 0, a refused command line with 2.
  const Case cases[] = {
      {{"--help"}, 0},
      {{}, 2},
      {{"--cable", "kind=5"}, 2},
      {{"--cable", "kind=2,version=x"}, 2},
      {{"--frobnicate"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    CSimProcess sim(c.args);
    ASSERT_TRUE(sim.Started());
    EXPECT_EQ(sim.Wait(), c.status);
  }
}

}  // namespace
}  // namespace tavix::simtest
