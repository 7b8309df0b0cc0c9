// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// tavix-cli as a whole: reads the command line, prepares the program's services
// (settings, language, firmware folder, -UPD, the terminal's message boxes and
// progress bar) and runs the command. Returns the exit code.
namespace tavix::cli {

int RunProgram(int argc, const char* const* argv);

}  // namespace tavix::cli
