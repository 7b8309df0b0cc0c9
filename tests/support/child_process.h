// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program of this build run as a child process: its arguments, its environment, its
// stdin, and what it wrote on stdout and stderr with its exit code.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavix::testing {

struct ChildResult {
  int exitCode = -1;  // 128 + signal when a signal ended it
  bool cutOff = false;  // it did not end within the limit and was killed
  std::string out;
  std::string err;
  // The lines of err, without their line ends.
  std::vector<std::string> ErrLines() const;
  std::string LastErrLine() const;  // empty when nothing was written
};

class CChildProcess {
 public:
  explicit CChildProcess(std::string program) : program_(std::move(program)) {}
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Runs the program through another one, for example {"setpriv", "--reuid=nobody", ...}.
  void SetLauncher(std::vector<std::string> launcher) { launcher_ = std::move(launcher); }
  // The child's stderr is a pseudo-terminal of that many columns (what it writes there
  // is read as from a pipe), for what a program shows only on a terminal.
  void SetStderrTerminal(int columns) { stderrColumns_ = columns; }
  // Sets (a value) or removes (none) a variable in the child's environment only.
  void SetEnvironment(const std::string& name, std::optional<std::string> value) { environment_[name] = value; }

  // Starts the program. Its stdin is stdinFd when that is given, else a pipe that
  // delivers stdinText and then ends.
  bool Start(const std::vector<std::string>& args, const std::string& stdinText = "", int stdinFd = -1);
  // Collects output until stderr holds text `count` times. False when the program
  // ended first or the limit passed (a safety net against a hang, not a measure of speed).
  bool WaitForStderr(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(120), int count = 1);
  // Sends a signal to the running program.
  bool Signal(int signalNumber);
  // The running program's PID; -1 before Start.
  pid_t Pid() const { return pid_; }
  // Stops reading the program's stdout, as a pager that quits does: its next write
  // there meets a closed pipe.
  void CloseStdout();
  // Collects the rest of the output and waits for the end; a program still running
  // after the limit is killed and the result marked cut off.
  ChildResult Finish(std::chrono::seconds limit = std::chrono::seconds(300));

 private:
  // Reads what is ready; false once both pipes are closed.
  bool Pump(int timeoutMs);
  std::vector<std::string> Environment() const;

  std::string program_;
  std::vector<std::string> launcher_;
  std::map<std::string, std::optional<std::string>> environment_;
  int stderrColumns_ = 0;
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  ChildResult result_;
};

}  // namespace tavix::testing
