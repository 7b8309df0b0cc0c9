// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli: the core from a terminal.
#include "cli/program.h"
#include "session/program_parts.h"

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  return tavix::cli::RunProgram(argc, argv);
}
