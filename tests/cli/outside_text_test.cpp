// SPDX-License-Identifier: GPL-3.0-or-later
// Text from files and devices on tavix-cli's terminal output: a byte the terminal would
// act on, or that would cut the output short, is shown as \xNN; line ends separate the
// lines of a history. The JSON output carries the text as it is, in JSON's escapes.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/terminal_text.h"
#include "sim/fwgen/fwgen.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

using cli::TerminalLines;
using cli::TerminalText;

TEST(CliOutsideText, ControlsAndBrokenUtf8AreEscapedAndEverythingElseStays) {
  struct Case {
    const char* what;
    std::string text;
    std::string value;  // TerminalText
    std::string lines;  // TerminalLines
  } cases[] = {
      {"plain", "COM3 1.05", "COM3 1.05", "COM3 1.05"},
      {"German and other letters stay", "Gerät Ω 漢", "Gerät Ω 漢", "Gerät Ω 漢"},
      {"escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb", "a\\x1b[2Jb"},
      {"window title", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07", "\\x1b]0;owned\\x07"},
      {"NUL", std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"line ends", "a\nb\r\n", "a\\x0ab\\x0d\\x0a", "a\nb\\x0d\n"},
      {"tab and backspace", "a\tb\bc", "a\\x09b\\x08c", "a\\x09b\\x08c"},
      {"DEL", "a\x7f", "a\\x7f", "a\\x7f"},
      {"8-bit CSI as UTF-8", "a\xc2\x9b" "2J", "a\\xc2\\x9b2J", "a\\xc2\\x9b2J"},
      {"U+00A0 is no control", "a\xc2\xa0", "a\xc2\xa0", "a\xc2\xa0"},
      {"a Latin-1 byte", "Ger\xe4t", "Ger\\xe4t", "Ger\\xe4t"},
      {"a raw 8-bit CSI", "a\x9b" "2J", "a\\x9b2J", "a\\x9b2J"},
      {"a cut-off sequence", "a\xe2\x82", "a\\xe2\\x82", "a\\xe2\\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TerminalText(c.text), c.value);
    EXPECT_EQ(TerminalLines(c.text), c.lines);
  }
}

// A NUL used to end the table there; an escape sequence reached the terminal.
TEST(CliOutsideText, PortsShowsEverySettingsValueEscaped) {
  CCliRig rig;
  const std::string settings = rig.Dir().Write(
      "odd.ini", std::string("[SerialPorts]\nCOM3=/dev/a\x1b[2Jb\nCOM4=/dev/c\0d\nCOM5=/dev/e\n", 57));

  CliResult text = RunCli({"--lang", "en", "--config", settings, "ports"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "COM3\t/dev/a\\x1b[2Jb\tno device\nCOM4\t/dev/c\\x00d\tno device\nCOM5\t/dev/e\tno device\n");

  CliResult json = RunCli({"--config", settings, "--json", "ports"});
  std::optional<Json> doc = ParseJson(json.out);
  ASSERT_TRUE(doc.has_value()) << json.out;
  ASSERT_EQ(doc->size(), 3u);
  EXPECT_EQ(doc->at(0).at("path"), "/dev/a\x1b[2Jb");
  EXPECT_EQ(doc->at(1).at("path"), std::string("/dev/c\0d", 8));
}

// A history file with an escape sequence and a NUL: each line stays a line of its own.
TEST(CliOutsideText, HistoryKeepsItsLinesAndShowsTheirControlsEscaped) {
  CCliRig rig;
  sim::CableConfig heron;
  heron.kind = 2;
  heron.version = 0x105;
  rig.AddCable(heron, 3);
  rig.WriteSettings();
  {
    std::ofstream history(rig.FirmwareDir() + "/" + fwgen::HistoryFileName(2), std::ios::binary | std::ios::trunc);
    history << std::string("Version 1.10\nDatum: 01.02.2024\n=\nplain\nesc \x1b]0;owned\x07 here\nab\0cd\nlast\n=\n", 72);
  }

  CliResult text = RunCli(rig.Args({"history", "--port", "COM3"}));
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "\n \nV 1.10 - 01.02.2024\n \nplain\nesc \\x1b]0;owned\\x07 here\nab\\x00cd\nlast\n");

  CliResult json = RunCli(rig.Args({"--json", "history", "--port", "COM3"}));
  std::optional<Json> doc = ParseJson(json.out);
  ASSERT_TRUE(doc.has_value()) << json.out;
  EXPECT_EQ(doc->at("history"),
            std::string("\n \nV 1.10 - 01.02.2024\n \nplain\nesc \x1b]0;owned\x07 here\nab\0cd\nlast\n", 62));
}

}  // namespace
}  // namespace tavix::testing
