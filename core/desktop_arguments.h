// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop program's arguments as a user meets them: the options of its command
// line (-UPD, -PORTIX, -BS=DIR, found the way the core finds them, as parts of the
// line), --help, --version, and nothing else. Qt takes its own options (-platform, -style, ...)
// out of the arguments before the program looks at them.
#include <string>
#include <vector>

namespace tavix {

enum class DesktopArguments { kRun, kHelp, kVersion, kUnknown };

struct DesktopArgumentsCheck {
  DesktopArguments verdict = DesktopArguments::kRun;
  std::string unknown;  // the first argument the program does not know
};

// args: the arguments after the program name. Everything after -BS= is its folder;
// --help (or -h) or --version before it wins over an unknown argument.
DesktopArgumentsCheck CheckDesktopArguments(const std::vector<std::string>& args);

// args without the options the toolkit takes for itself (with their values), so that
// the arguments can be checked before the toolkit starts: it needs a display to start,
// and a usage error needs none.
std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args);

// The arguments after the program name.
std::vector<std::string> ArgumentsAfterProgramName(int argc, const char* const* argv);

}  // namespace tavix
