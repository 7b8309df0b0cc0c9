#pragma once
// The real tavix-cli as a child process: its arguments, its stdin, and what it wrote
// on stdout and stderr with its exit code.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavix::testing {

struct CliResult {
  int exitCode = -1;  // 128 + signal when a signal ended it
  std::string out;
  std::string err;
  // The lines of err, without their line ends.
  std::vector<std::string> ErrLines() const;
};

class CCliProcess {
 public:
  CCliProcess() = default;
  ~CCliProcess();
  CCliProcess(const CCliProcess&) = delete;
  CCliProcess& operator=(const CCliProcess&) = delete;

  // Starts tavix-cli. Its stdin is stdinFd when that is given, else a pipe that
  // delivers stdinText and then ends.
  bool Start(const std::vector<std::string>& args, const std::string& stdinText = "", int stdinFd = -1);
  // Collects output until stderr holds text. False when the program ended first or
  // the limit passed (a safety net against a hang, not a measure of speed).
  bool WaitForStderr(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(120));
  // Collects the rest of the output and waits for the end.
  CliResult Finish();

 private:
  // Reads what is ready; false once both pipes are closed.
  bool Pump(int timeoutMs);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  CliResult result_;
};

// Runs tavix-cli to its end.
CliResult RunCli(const std::vector<std::string>& args, const std::string& stdinText = "");

}  // namespace tavix::testing
