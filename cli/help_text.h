// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --help texts, in the program's language.
#include <string>

#include "cli/arguments.h"

namespace tavix::cli {

// The help of a command, or of the program for Command::kNone.
std::string HelpText(Command command);

}  // namespace tavix::cli
