// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/command_line.h"

namespace tavix {
namespace {

TEST(CommandLine, OptionsAreCaseSensitiveSubstrings) {
  struct Case {
    const char* line;
    const char* option;
    bool expected;
  } cases[] = {
      {"-UPD", "-UPD", true},
      {"-UPDATE", "-UPD", true},  // a longer word that starts with the option counts
      {"x-UPDy", "UPD", true},    // a name without '-' gets one
      {"-upd", "-UPD", false},
      {"-PORTIX -UPD", "-PORTIX", true},
      {"UPD", "UPD", false},  // "UPD" is looked for as "-UPD"
      {"a UPD", " UPD", true},  // a leading blank is kept as given
      {"", "-UPD", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CCommandLine(c.line).HasOption(c.option), c.expected) << c.line << " / " << c.option;
  }
}

TEST(CommandLine, BsDirectoryRunsToTheEndOfTheLine) {
  EXPECT_EQ(CCommandLine("-BS=/srv/fw").LanFirmwareDirectory(), "/srv/fw");
  // Whatever follows belongs to the directory, so -BS= goes last.
  EXPECT_EQ(CCommandLine("-UPD -BS=/srv/fw -UPD").LanFirmwareDirectory(), "/srv/fw -UPD");
  EXPECT_FALSE(CCommandLine("-UPD").LanFirmwareDirectory().has_value());
  EXPECT_FALSE(CCommandLine("-BS=").LanFirmwareDirectory().has_value());
}

TEST(CommandLine, FromArgsSkipsTheProgramName) {
  const char* argv[] = {"/opt/-UPD/tavix", "-PORTIX", "x"};
  CCommandLine line = CCommandLine::FromArgs(3, argv);
  EXPECT_EQ(line.Raw(), "-PORTIX x");
  EXPECT_FALSE(line.HasOption("-UPD"));
}

}  // namespace
}  // namespace tavix
