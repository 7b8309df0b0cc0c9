// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli-completion SHELL FILE: writes tavix-cli's completion script for bash, zsh or
// fish into FILE. A tool of the build; it is not installed.
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/completion_script.h"

int main(int argc, char** argv) {
  using namespace tavix::cli;
  const std::optional<Shell> shell = argc == 3 ? ShellOfName(argv[1]) : std::nullopt;
  if (!shell) {
    std::fputs("usage: tavix-cli-completion bash|zsh|fish FILE\n", stderr);
    return 2;
  }
  const std::string script = CompletionScript(*shell, ParameterPageWords());
  // Written beside the file and renamed over it, so that a failed run leaves no half script.
  const std::string part = std::string(argv[2]) + ".part";
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  out << script;
  out.close();
  if (!out || std::rename(part.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "tavix-cli-completion: cannot write %s\n", argv[2]);
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
