// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-fwgen: writes a firmware folder for tests, benchmarks and the demo.
#include <cstdio>
#include <string>
#include <vector>

#include "generated/project_version.h"
#include "sim/fwgen/fwgen.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (tavix::AsksForVersion(args)) return tavix::ShowVersion("tavix-fwgen");
  tavix::fwgen::SFolderOptions options;
  bool help = false;
  std::string error;
  if (!tavix::fwgen::ParseArguments(args, &options, &help, &error)) {
    std::fprintf(stderr, "tavix-fwgen: %s\n%s", error.c_str(), tavix::fwgen::UsageText().c_str());
    return 2;
  }
  if (help) {
    std::fputs(tavix::fwgen::UsageText().c_str(), stdout);
    return 0;
  }
  if (!tavix::fwgen::WriteFirmwareFolder(options, &error)) {
    std::fprintf(stderr, "tavix-fwgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
