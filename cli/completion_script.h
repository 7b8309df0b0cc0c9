// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shell completions of tavix-cli, written from its table of commands and options
// (cli/command_table.h) and the parameter pages' names and fields. The build runs
// tavix-cli-completion to write them; nothing here runs in tavix-cli itself.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::cli {

enum class Shell { kBash, kZsh, kFish };

// "bash", "zsh" or "fish"; none for another name.
std::optional<Shell> ShellOfName(std::string_view name);

// What params completes: the page names, and PAGE.FIELD= for every field of every page.
struct PageWords {
  std::vector<std::string> pages;
  std::vector<std::string> fields;
};
PageWords ParameterPageWords();

// The whole completion script for the shell.
std::string CompletionScript(Shell shell, const PageWords& pageWords);

}  // namespace tavix::cli
