// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words of tavix-cli's command line in one table: its commands and subcommands,
// the options each takes and what their values are. The parser takes the command
// names from here and the shell completions are generated from it, so a command or
// option added here reaches both.
#include <span>
#include <string_view>

#include "cli/arguments.h"

namespace tavix::cli {

// What follows an option, as a completion offers it.
enum class OptionValue {
  kNone,       // a flag
  kChoice,     // one of the words in `choices`
  kFile,
  kDirectory,
  kPort,       // COMn, USB, a device path, IP:a.b.c.d
  kText,       // anything; nothing to offer
};

struct OptionWord {
  std::string_view name;
  OptionValue value = OptionValue::kNone;
  std::string_view choices;  // for kChoice: the words, separated by blanks
};

// What the words after a command (other than its options) are.
enum class CommandWords { kNone, kPageNames, kPageFields, kSettings };

struct CommandWord {
  std::string_view name;   // the word itself: "set" for "lan set"
  Command command;
  Command parent;          // Command::kNone for a command of its own
  std::span<const std::string_view> options;  // the names of the options it takes
  CommandWords words = CommandWords::kNone;
};

// The options allowed anywhere on the line.
std::span<const OptionWord> GlobalOptions();
// Every option of a command, each once.
std::span<const OptionWord> CommandOptions();
// Every command and subcommand, the commands first in the order the help lists them.
std::span<const CommandWord> CommandWordTable();

// The entry of a command; none for Command::kNone.
const CommandWord* FindCommandWord(Command command);
// The option of that name among the global and the command options; none when unknown.
const OptionWord* FindOptionWord(std::string_view name);

}  // namespace tavix::cli
