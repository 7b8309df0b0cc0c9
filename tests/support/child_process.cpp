// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

// Runs a program as a child and collects what it writes. Start sets up the streams, spawns the
// child and hands over its input; Pump then moves output that is ready into result_, and both
// WaitForStderr and Finish work by calling it again and again. Finish reads until both streams
// have ended and only then collects the exit status. A pid_ or descriptor of -1 means that there
// is nothing left to end or close, which lets the destructor clean up at any stage.
extern char** environ;

namespace tavix::testing {
namespace {

// A new pseudo-terminal as a pair like a pipe's: [0] the side this process reads, [1] the
// side the child writes; both close on exec.
bool OpenTerminal(int columns, int ends[2]) {
  // O_NOCTTY keeps the new terminal from becoming this process's controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  char name[128];
  // The child's side can be opened only after it has been granted and unlocked, so the order of
  // these calls counts.
  const bool named = ::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0;
  const int slave = named ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (slave < 0) {
    ::close(master);
    return false;
  }
  winsize size{};
  // The size is set before the child exists, so its first look at the width already finds this
  // value.
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 50;
  ::ioctl(slave, TIOCSWINSZ, &size);
  ends[0] = master;
  ends[1] = slave;
  return true;
}

// A child that ends before it reads its input (a refused password, say) leaves the
// pipe without a reader: the write fails, and the SIGPIPE it raises in this thread is
// taken back here instead of ending the whole test program.
void WriteIgnoringClosedReader(int fd, const std::string& text) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  const ssize_t written = ::write(fd, text.data(), text.size());
  // If SIGPIPE was blocked before, a pending one may belong to the caller and is left alone.
  if (written < 0 && errno == EPIPE && !sigismember(&before, SIGPIPE)) {
    // A zero timeout takes the pending signal without waiting. This has to happen before the old
    // mask returns, or the signal would be delivered then.
    const timespec none{};
    ::sigtimedwait(&pipeSignal, nullptr, &none);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search goes on behind each match, so overlapping ones count once: "aa" is found once in
  // "aaa". The part must not be empty, or the search would not advance.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace

std::vector<std::string> ChildResult::ErrLines() const {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ChildResult::LastErrLine() const {
  std::vector<std::string> lines = ErrLines();
  return lines.empty() ? std::string() : lines.back();
}

CChildProcess::~CChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  CloseFd(outFd_);
  CloseFd(errFd_);
}

std::vector<std::string> CChildProcess::Environment() const {
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Each name listed in environment_ is dropped here, whether it gets a new value or none. The
    // loop below adds back those with a value, so an entry without one removes the variable.
    if (!environment_.count(name)) variables.push_back(entry);
  }
  for (const auto& [name, value] : environment_) {
    if (value) variables.push_back(name + "=" + *value);
  }
  return variables;
}

bool CChildProcess::Start(const std::vector<std::string>& args, const std::string& stdinText, int stdinFd) {
  // `in` stays at -1 when the caller brings a descriptor for standard input; the checks further
  // down rely on that.
  int out[2], err[2], in[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  if (stderrColumns_ > 0) {
    if (!OpenTerminal(stderrColumns_, err)) return false;
  } else if (::pipe2(err, O_CLOEXEC) != 0) {
    return false;
  }
  if (stdinFd < 0 && ::pipe2(in, O_CLOEXEC) != 0) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates made here stay open in the child, while the originals close on exec. The child
  // thus holds no spare pipe end that would delay an end of file.
  posix_spawn_file_actions_adddup2(&actions, stdinFd >= 0 ? stdinFd : in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  // With a launcher, its first word becomes argv[0] and is the program spawned; the real program
  // is then just one of its arguments.
  std::vector<std::string> all = launcher_;
  all.push_back(program_);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = Environment();
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  int spawned = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (in[0] >= 0) ::close(in[0]);
  outFd_ = out[0];
  errFd_ = err[0];
  if (in[1] >= 0) {
    // The texts are short: they fit in the pipe without a reader.
    if (!stdinText.empty()) WriteIgnoringClosedReader(in[1], stdinText);
    ::close(in[1]);
  }
  if (spawned != 0) pid_ = -1;
  return spawned == 0;
}

bool CChildProcess::Pump(int timeoutMs) {
  // poll passes over negative descriptors and leaves their revents at 0, so a closed stream can
  // keep its place.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  int ready = ::poll(fds, 2, timeoutMs);
  // An interrupted poll is no failure: no stream is marked ready, nothing is read, and the caller
  // tries again.
  if (ready < 0 && errno != EINTR) return false;
  std::string* sinks[2] = {&result_.out, &result_.err};
  int* owners[2] = {&outFd_, &errFd_};
  for (int i = 0; i < 2; ++i) {
    if (*owners[i] < 0 || fds[i].revents == 0) continue;
    char buffer[4096];
    ssize_t n = ::read(*owners[i], buffer, sizeof buffer);
    if (n > 0) {
      sinks[i]->append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      // A pipe ends with a read of 0, but a terminal can end with an error once the child's side
      // is closed. Both close the stream here.
      CloseFd(*owners[i]);
    }
  }
  // True means that a stream is still open, not that something was read; a timeout gives true as
  // well.
  return outFd_ >= 0 || errFd_ >= 0;
}

bool CChildProcess::WaitForStderr(const std::string& text, std::chrono::seconds limit, int count) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Counts in everything collected since the start, so text read by an earlier call counts too. To
  // wait for a second appearance, pass a count of 2.
  const auto enough = [&] { return Occurrences(result_.err, text) >= static_cast<std::size_t>(count); };
  while (!enough()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The last piece may have arrived just as the streams ended, so the text is looked for once
    // more.
    if (!Pump(100)) return enough();
  }
  return true;
}

// The check matters because kill takes 0 and negative numbers for whole groups of processes.
bool CChildProcess::Signal(int signalNumber) { return pid_ > 0 && ::kill(pid_, signalNumber) == 0; }

// Later writes of the child to its output then fail for want of a reader, while Pump goes on with
// standard error alone.
void CChildProcess::CloseStdout() { CloseFd(outFd_); }

ChildResult CChildProcess::Finish(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Pump(100)) {
    // cutOff makes sure the kill is sent once. The loop goes on afterwards, so output still in the
    // pipes is kept.
    if (!result_.cutOff && pid_ > 0 && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      result_.cutOff = true;
    }
  }
  // Waiting comes after the reading: a child stuck on a full pipe could not end before it is
  // emptied.
  if (pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // Death by a signal is reported as a shell does it: SIGKILL, number 9, gives 137.
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result_;
}

}  // namespace tavix::testing
