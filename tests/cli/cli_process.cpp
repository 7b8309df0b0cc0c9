// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/cli_process.h"

#include "tests/support/temp_dir.h"

namespace tavix::testing {

// Runs the program to its end for a test: both helpers come down to one Start and Finish, with the
// state folder made on first use and kept until the test program exits.
const std::string& TestStateHome() {
  static const CTempDir dir;
  return dir.Path();
}

CliResult RunCli(const std::vector<std::string>& args, const std::string& stdinText) {
  return RunCliWith({}, args, stdinText);
}

CliResult RunCliWith(const std::map<std::string, std::string>& environment, const std::vector<std::string>& args,
                     const std::string& stdinText) {
  CCliProcess process;
  for (const auto& [name, value] : environment) process.SetEnvironment(name, value);
  // Finish is for a started child only.
  if (!process.Start(args, stdinText)) return {};
  return process.Finish();
}

}  // namespace tavix::testing
