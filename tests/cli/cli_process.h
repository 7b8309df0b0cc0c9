// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real tavix-cli as a child process: its arguments, its stdin, and what it wrote
// on stdout and stderr with its exit code.
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace tavix::testing {

using CliResult = ChildResult;

// The update history folder of the programs a test starts ($XDG_STATE_HOME), one per
// test program: no test writes into the history of the user who runs it.
const std::string& TestStateHome();

class CCliProcess : public CChildProcess {
 public:
  CCliProcess() : CChildProcess(TAVIX_CLI_PATH) { SetEnvironment("XDG_STATE_HOME", TestStateHome()); }
};

// Runs tavix-cli to its end.
CliResult RunCli(const std::vector<std::string>& args, const std::string& stdinText = "");
// The same with variables set in its environment.
CliResult RunCliWith(const std::map<std::string, std::string>& environment, const std::vector<std::string>& args,
                     const std::string& stdinText = "");

}  // namespace tavix::testing
