#pragma once
// The real tavix-cli as a child process: its arguments, its stdin, and what it wrote
// on stdout and stderr with its exit code.
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace tavix::testing {

using CliResult = ChildResult;

class CCliProcess : public CChildProcess {
 public:
  CCliProcess() : CChildProcess(TAVIX_CLI_PATH) {}
};

// Runs tavix-cli to its end.
CliResult RunCli(const std::vector<std::string>& args, const std::string& stdinText = "");

}  // namespace tavix::testing
