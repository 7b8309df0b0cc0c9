#include "tests/cli/cli_process.h"

namespace tavix::testing {

CliResult RunCli(const std::vector<std::string>& args, const std::string& stdinText) {
  CCliProcess process;
  if (!process.Start(args, stdinText)) return {};
  return process.Finish();
}

}  // namespace tavix::testing
