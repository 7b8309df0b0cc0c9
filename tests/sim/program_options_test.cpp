// SPDX-License-Identifier: GPL-3.0-or-later
// How the simulator programs and the firmware generator read a command line.
#include <gtest/gtest.h>

#include <array>

#include "sim/program_options.h"

namespace tavix::sim {
namespace {

// Tries out the shared option reader with three made-up options, and the number and hex parsers
// beside it. ReadWithTestOptions gives each option a handler that notes its call in `taken`, so a
// case can compare the outcome, the order of the calls and the error text. Handlers run while the
// list is being read: what was taken before a help request or a refusal stays taken.
struct Read {
  OptionsRead outcome;
  std::string error;
  std::vector<std::string> taken;  // "name=value" in the order taken
};

Read ReadWithTestOptions(const std::vector<std::string>& args) {
  Read read{OptionsRead::kDone, {}, {}};
  // Makes the handler for one option. It copies the name, because the parameter is gone by the
  // time the handler runs, but refers to `read`, which outlives the reading below.
  auto record = [&read](const std::string& name) {
    return [&read, name](const std::string& value, std::string* error) {
      // One value is refused on purpose, to see a handler's own error reach the caller.
      if (value == "bad") {
        *error = name + " refuses bad";
        return false;
      }
      read.taken.push_back(name + "=" + value);
      return true;
    };
  };
  // Only --folder brings its own text for a missing value; --value shows the standard one.
  const std::vector<ProgramOption> options = {
      FlagOption("--flag", [&read] { read.taken.push_back("--flag"); }),
      ValueOption("--value", record("--value")),
      ValueOption("--folder", record("--folder"), "--folder needs a folder"),
  };
  // The caller words the error for unknown arguments and gets the argument whole, so "--flag=1" is
  // reported with its value.
  read.outcome = ReadProgramOptions(args, options, [](const std::string& a) { return "unknown '" + a + "'"; },
                                    &read.error);
  return read;
}

TEST(ProgramOptions, ValuesFlagsHelpAndRefusals) {
  // Order matters in these cases. Help ends the reading, so a --bogus behind it is not refused,
  // while a bad value in front of --help is refused before help is seen. Only the first equals
  // sign splits, so --folder=a=b has the value "a=b".
  struct Case {
    std::vector<std::string> args;
    OptionsRead outcome;
    std::vector<std::string> taken;
    std::string error;
  } cases[] = {
      {{}, OptionsRead::kDone, {}, ""},
      {{"--value", "1", "--value=2", "--flag", "--folder=a=b"},
       OptionsRead::kDone,
       {"--value=1", "--value=2", "--flag", "--folder=a=b"},
       ""},
      {{"--value", "--flag"}, OptionsRead::kDone, {"--value=--flag"}, ""},  // the next argument is the value
      {{"--value="}, OptionsRead::kDone, {"--value="}, ""},
      {{"--flag", "--help", "--bogus"}, OptionsRead::kHelp, {"--flag"}, ""},
      {{"-h"}, OptionsRead::kHelp, {}, ""},
      {{"--value"}, OptionsRead::kRefused, {}, "--value needs a value"},
      {{"--folder"}, OptionsRead::kRefused, {}, "--folder needs a folder"},
      {{"--value", "bad", "--help"}, OptionsRead::kRefused, {}, "--value refuses bad"},
      {{"--flag=1"}, OptionsRead::kRefused, {}, "unknown '--flag=1'"},
      {{"--bogus", "x"}, OptionsRead::kRefused, {}, "unknown '--bogus'"},
      {{"--bogus=x"}, OptionsRead::kRefused, {}, "unknown '--bogus=x'"},
      {{"--flag", "positional"}, OptionsRead::kRefused, {"--flag"}, "unknown 'positional'"},
      {{"--help=1"}, OptionsRead::kRefused, {}, "unknown '--help=1'"},
      {{"--val", "1"}, OptionsRead::kRefused, {}, "unknown '--val'"},  // no abbreviations
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const Read read = ReadWithTestOptions(c.args);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.taken, c.taken);
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(ProgramOptions, NumbersAndHexBytes) {
  long value = -1;
  EXPECT_TRUE(ParseNumber("42", 0, 99, &value));
  EXPECT_EQ(value, 42);
  // The last argument is the number base, and 0 lets the prefix decide. Without it the number is
  // decimal, so the same "0x41" is refused below.
  EXPECT_TRUE(ParseNumber("0x41", 0, 255, &value, 0));
  EXPECT_EQ(value, 0x41);
  // 100 and -1 lie just outside the range 0 to 99; "4 " and "1e2" start as numbers but leave
  // characters over.
  for (const char* bad : {"", "100", "-1", "4 ", "0x41", "1e2"}) EXPECT_FALSE(ParseNumber(bad, 0, 99, &value)) << bad;

  std::array<std::uint8_t, 4> bytes = {1, 2, 3, 4};
  EXPECT_TRUE(ParseHexBytes("deadBEEF", bytes));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
  // The text must have exactly two digits for each byte: seven and nine are refused for four
  // bytes, as are a 'G' and a space.
  for (const char* bad : {"", "deadBEE", "deadBEEF0", "deadBEEG", "dead BEE"}) {
    EXPECT_FALSE(ParseHexBytes(bad, bytes)) << bad;
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF})) << "a refused text changes nothing";
  }
}

}  // namespace
}  // namespace tavix::sim
