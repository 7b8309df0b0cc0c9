#include "cli/report.h"

#include <cstdio>

#include "cli/terminal_progress.h"

namespace tavix::cli {
namespace {

constexpr char kProgramName[] = "tavix-cli";

// A message is one line: line ends inside it (from a text of the string table or a
// device) would split it.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

int Fail(const CliContext& context, int exitCode, const std::string& message) {
  context.progress.EndLine();
  std::string line = std::string(kProgramName) + ": ";
  if (!context.options.commandName.empty()) line += context.options.commandName + ": ";
  line += OneLine(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return exitCode;
}

int FailWithoutCommand(int exitCode, const std::string& message) {
  std::string line = std::string(kProgramName) + ": " + OneLine(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return exitCode;
}

void PrintNote(const std::string& message) { FailWithoutCommand(0, message); }

void PrintResult(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (text.empty() || text.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace tavix::cli
