// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's arguments once Qt has taken its own: its options, found as the
// core finds them, --help, --version, and everything else refused.
#include <gtest/gtest.h>

#include "core/desktop_arguments.h"

namespace tavix {
namespace {

TEST(DesktopArguments, OptionsRunHelpAndVersionWinAnythingElseIsUnknown) {
  struct Case {
    std::vector<std::string> args;
    DesktopArguments verdict;
    std::string unknown;
  } cases[] = {
      {{}, DesktopArguments::kRun, ""},
      {{"-UPD", "-PORTIX"}, DesktopArguments::kRun, ""},
      {{"-UPDATE"}, DesktopArguments::kRun, ""},  // the core finds -UPD in it
      {{"-BS=/srv/lan firmware", "with", "--blanks"}, DesktopArguments::kRun, ""},  // all of it the folder
      {{"-UPD", "-BS=/srv/--help"}, DesktopArguments::kRun, ""},
      {{"--help"}, DesktopArguments::kHelp, ""},
      {{"-h"}, DesktopArguments::kHelp, ""},
      {{"--bogus", "--help"}, DesktopArguments::kHelp, ""},
      {{"-UPD", "--version"}, DesktopArguments::kVersion, ""},
      {{"--bogus", "--version"}, DesktopArguments::kVersion, ""},
      {{"-BS=/srv", "--version"}, DesktopArguments::kRun, ""},  // part of the folder
      {{"-V"}, DesktopArguments::kUnknown, "-V"},
      {{"--bogus"}, DesktopArguments::kUnknown, "--bogus"},
      {{"-UPD", "-x", "-y"}, DesktopArguments::kUnknown, "-x"},
      {{"stray"}, DesktopArguments::kUnknown, "stray"},
      {{"-upd"}, DesktopArguments::kUnknown, "-upd"},  // options are case-sensitive
      {{"-x", "-BS=/srv"}, DesktopArguments::kUnknown, "-x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const DesktopArgumentsCheck check = CheckDesktopArguments(c.args);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.unknown, c.unknown);
  }
}

TEST(DesktopArguments, TheProgramNameIsNoArgument) {
  const char* argv[] = {"tavix", "-UPD", "--help"};
  EXPECT_EQ(ArgumentsAfterProgramName(3, argv), (std::vector<std::string>{"-UPD", "--help"}));
  EXPECT_TRUE(ArgumentsAfterProgramName(1, argv).empty());
  EXPECT_TRUE(ArgumentsAfterProgramName(0, nullptr).empty());
}

}  // namespace
}  // namespace tavix
