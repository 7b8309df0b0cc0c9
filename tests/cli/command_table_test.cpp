// SPDX-License-Identifier: GPL-3.0-or-later
// The table of tavix-cli's commands and options that the shell completions are made
// from, held against the parser: every command of the table is the command the parser
// reads, every option the table gives a command is taken there and every other one is
// refused there, and the help of the command names the options the table gives it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/help_text.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

// The words that name a command on the line: "lan set" for kLanSet.
std::vector<std::string> WordsOf(const CommandWord& word) {
  std::vector<std::string> words;
  // A subcommand has its parent's word in front; a command without a parent is one word.
  if (word.parent != Command::kNone) words.emplace_back(FindCommandWord(word.parent)->name);
  words.emplace_back(word.name);
  return words;
}

// A value each option takes.
std::string ValueFor(const OptionWord& option) {
  static const std::map<std::string_view, std::string> kTextValues = {
      {"--wait", "5"},           {"--mac", "00:1b:1b:00:00:01"}, {"--ip", "198.18.0.2"},
      {"--mask", "255.254.0.0"}, {"--gateway", "198.18.0.1"},     {"--name", "bench"},
      {"--keep", "3"},           {"--jobs", "2"}};
  switch (option.value) {
    // The first of the choices, which are separated by spaces: "on off" gives "on". With a single
    // choice find returns npos and substr takes the whole text.
    case OptionValue::kChoice: return std::string(option.choices.substr(0, option.choices.find(' ')));
    case OptionValue::kPort: return "COM1";
    case OptionValue::kFile: return "/tmp/file";
    case OptionValue::kDirectory: return "/tmp";
    // at() throws for a name the map does not hold, so a new text option needs a value above
    // before these tests can pass.
    case OptionValue::kText: return kTextValues.at(option.name);
    case OptionValue::kNone: break;
  }
  return {};
}

bool Takes(const CommandWord& word, std::string_view option) {
  for (std::string_view name : word.options) {
    if (name == option) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& args) {
  std::ostringstream text;
  for (const std::string& arg : args) text << arg << ' ';
  return text.str();
}

// The words go to the parser without options, so a command that needs some may well report an
// error. The command must be recognised all the same, and the error must not be the one for an
// unknown command.
TEST(CommandTable, EveryCommandIsTheOneTheParserReads) {
  for (const CommandWord& word : CommandWordTable()) {
    const std::vector<std::string> args = WordsOf(word);
    SCOPED_TRACE(Joined(args));
    const ParsedArguments parsed = ParseArguments(args);
    EXPECT_EQ(parsed.options.command, word.command);
    if (parsed.error) {
      EXPECT_NE(parsed.error->textId, text_ids::kUnknownCommand);
    }
  }
  // The other direction: a misspelled word, and known first words followed by a second one that
  // does not belong to them.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"uptade"}, {"lan", "get"}, {"params", "put"}, {"modem", "set"}}) {
    const ParsedArguments parsed = ParseArguments(args);
    ASSERT_TRUE(parsed.error) << Joined(args);
    EXPECT_EQ(parsed.error->textId, text_ids::kUnknownCommand) << Joined(args);
  }
}

// Crosses the commands with the command options. Only the error for an unknown option counts as a
// refusal; another error, such as a required option that is missing, still means that this one was
// taken.
TEST(CommandTable, EachCommandTakesItsOptionsAndRefusesTheOthers) {
  for (const CommandWord& word : CommandWordTable()) {
    for (const OptionWord& option : CommandOptions()) {
      std::vector<std::string> args = WordsOf(word);
      args.emplace_back(option.name);
      // Without a value the parser could complain about that instead.
      if (option.value != OptionValue::kNone) args.push_back(ValueFor(option));
      SCOPED_TRACE(Joined(args));
      const ParsedArguments parsed = ParseArguments(args);
      const bool refused = parsed.error && parsed.error->textId == text_ids::kUnknownOption;
      EXPECT_EQ(refused, !Takes(word, option.name)) << (parsed.error ? parsed.error->argument : "");
      // The refusal must name the option itself and not its value or a command word.
      if (refused) {
      EXPECT_EQ(parsed.error->argument, option.name);
    }
    }
  }
}

TEST(CommandTable, GlobalOptionsAreTakenAnywhere) {
  for (const OptionWord& option : GlobalOptions()) {
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{{"ports"}, {"lan", "set"}}) {
      for (bool before : {true, false}) {
        std::vector<std::string> optionWords{std::string(option.name)};
        if (option.value != OptionValue::kNone) optionWords.push_back(ValueFor(option));
        // args is a copy that grows, rest refers to the other half: {"--lang", "de", "ports"} when
        // the option comes first, {"ports", "--lang", "de"} when it comes last.
        std::vector<std::string> args = before ? optionWords : command;
        const std::vector<std::string>& rest = before ? command : optionWords;
        args.insert(args.end(), rest.begin(), rest.end());
        SCOPED_TRACE(Joined(args));
        const ParsedArguments parsed = ParseArguments(args);
        // "lan set" alone lacks its required options, so an error is fine here as long as it does
        // not reject the global option.
        if (parsed.error) {
      EXPECT_NE(parsed.error->textId, text_ids::kUnknownOption) << parsed.error->argument;
    }
      }
    }
  }
}

// Searches the help text for each option as the table spells it, so an option added to the table
// without a line of help fails here. The global options are looked for in the help of the program,
// which Command::kNone selects.
TEST(CommandTable, EveryOptionOfACommandIsInItsHelp) {
  for (const CommandWord& word : CommandWordTable()) {
    const std::string help = HelpText(word.command);
    for (std::string_view option : word.options) {
      EXPECT_NE(help.find(std::string(option)), std::string::npos) << option << " of " << Joined(WordsOf(word));
    }
  }
  const std::string help = HelpText(Command::kNone);
  for (const OptionWord& option : GlobalOptions()) {
    if (option.name == "-h") continue;  // the short form of --help, as everywhere
    EXPECT_NE(help.find(std::string(option.name)), std::string::npos) << option.name;
  }
}

TEST(CommandTable, VersionIsAskedForByEitherSpellingAndNotByAValue) {
  // The flag wins over the other arguments, even an unknown option before it, but a word that
  // stands where an option expects its value is that value.
  struct Case {
    std::vector<std::string> args;
    bool version;
  } cases[] = {
      {{"--version"}, true},
      {{"-V"}, true},
      {{"update", "--port", "COM1", "-V"}, true},
      {{"--bogus", "--version"}, true},
      {{"lan", "set", "--mac", "00:1b:1b:00:00:01", "--name", "-V"}, false},  // the adapter's name
      {{"--config", "--version", "ports"}, false},                            // the file's name
      {{"-v"}, false},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = ParseArguments(c.args);
    EXPECT_EQ(parsed.options.version, c.version) << Joined(c.args);
    // The rows without the flag may end in an error of their own, so only the others are held to
    // have none.
    if (c.version) {
      EXPECT_FALSE(parsed.error) << Joined(c.args);
    }
  }
}

}  // namespace
}  // namespace tavix::cli
