// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program started with --help or with an argument it does not know: it
// prints its usage and ends (0 for --help, 2 otherwise) instead of opening its window.
// Qt's own options still work. The test program runs in a private network namespace,
// so even a window that opened by mistake would broadcast nowhere.
#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace tavix::testing {
namespace {

TEST(DesktopCommandLine, HelpAndUnknownArgumentsEndWithoutAWindow) {
  CTempDir dir;
  const std::string english = dir.Write("english.ini", "[Settings]\nLANGUAGE=2000\n");
  const std::string german = dir.Write("german.ini", "[Settings]\nLANGUAGE=0\n");
  struct Case {
    std::vector<std::string> args;
    std::string settings;
    int exitCode;
    std::string out;  // how stdout begins
    std::string err;  // how stderr begins
  } cases[] = {
      {{"--help"}, english, 0, "usage: tavix [-UPD] [-PORTIX] [-BS=DIR] [Qt options]\n", ""},
      {{"-h"}, german, 0, "Aufruf: tavix [-UPD] [-PORTIX] [-BS=ORDNER] [Qt-Optionen]\n", ""},
      {{"-platform", "offscreen", "-UPD", "--help"}, english, 0, "usage: tavix", ""},
      {{"--bogus"}, english, 2, "", "tavix: unknown option '--bogus'\n\nusage: tavix [-UPD]"},
      {{"-UPD", "-x"}, german, 2, "", "tavix: unbekannte Option '-x'\n\nAufruf: tavix"},
      // Qt takes -platform and -style with their values; only the stray word is left.
      {{"-platform", "offscreen", "-style", "fusion", "stray", "-PORTIX"}, english, 2, "",
       "tavix: unknown option 'stray'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CChildProcess desktop(TAVIX_DESKTOP_PATH);
    desktop.SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    desktop.SetEnvironment("XDG_RUNTIME_DIR", dir.Path());  // else Qt warns on stderr
    desktop.SetEnvironment("TAVIX_CONFIG", c.settings);
    ASSERT_TRUE(desktop.Start(c.args));
    // A window that opened would keep the program running: the limit is a safety net.
    ChildResult r = desktop.Finish(std::chrono::seconds(60));
    ASSERT_FALSE(r.cutOff) << "the program did not end: its window opened";
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
  }
}

// Without a display Qt cannot start: a usage error and the help are answered before it.
TEST(DesktopCommandLine, UsageErrorsNeedNoDisplay) {
  CTempDir dir;
  const std::string english = dir.Write("english.ini", "[Settings]\nLANGUAGE=2000\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // how stderr begins
  } cases[] = {
      {{"--bogus"}, 2, "tavix: unknown option '--bogus'\n\nusage: tavix [-UPD]"},
      {{"-platform", "xcb", "-reverse", "stray"}, 2, "tavix: unknown option 'stray'\n"},
      {{"--style", "fusion", "-UPD", "--help"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CChildProcess desktop(TAVIX_DESKTOP_PATH);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) desktop.SetEnvironment(name, std::nullopt);
    desktop.SetEnvironment("XDG_RUNTIME_DIR", dir.Path());
    desktop.SetEnvironment("TAVIX_CONFIG", english);
    ASSERT_TRUE(desktop.Start(c.args));
    ChildResult r = desktop.Finish(std::chrono::seconds(60));
    ASSERT_FALSE(r.cutOff) << "the program did not end";
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.out.rfind("usage: tavix", 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
  }
}

}  // namespace
}  // namespace tavix::testing
