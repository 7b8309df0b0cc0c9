#pragma once
// What every command shares: the options, the progress display, and the one way a
// failure reaches the user: one line on stderr saying what failed and where.
#include <string>

#include "cli/arguments.h"

namespace tavix::cli {

class CTerminalProgress;

struct CliContext {
  const CliOptions& options;
  CTerminalProgress& progress;
};

// Writes "tavix-cli: COMMAND: message" as one line on stderr and returns exitCode.
// With --json, a command that has not printed its result yet gets {"error": message}
// on stdout, so that a script always reads one document.
int Fail(const CliContext& context, int exitCode, const std::string& message);
// The same line for something the user should know that is no failure.
void Note(const CliContext& context, const std::string& message);
// "tavix-cli: COMMAND: message" and the line end: the line Fail writes.
std::string MessageLine(const CliContext& context, const std::string& message);
// The message as a result document's "error" member carries it: the line's text.
std::string FailureDetail(const std::string& message);
// The same line for a failure that comes before any command runs.
int FailWithoutCommand(int exitCode, const std::string& message);

// Writes text to stdout (a line end is added when it lacks one): the command's result.
void PrintResult(const std::string& text);

}  // namespace tavix::cli
