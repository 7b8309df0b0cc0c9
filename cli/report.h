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
int Fail(const CliContext& context, int exitCode, const std::string& message);
// The same line for a failure that comes before any command runs.
int FailWithoutCommand(int exitCode, const std::string& message);

// Writes "tavix-cli: message" as one line on stderr: a hint beside a result.
void PrintNote(const std::string& message);

// Writes text to stdout (a line end is added when it lacks one).
void PrintResult(const std::string& text);

}  // namespace tavix::cli
