// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every command shares: the options, the progress display, and the one way a
// failure reaches the user: one line on stderr saying what failed and where.
#include <memory>
#include <string>

#include "cli/arguments.h"

namespace tavix {
class CExchangeTrace;
}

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
// A trace that lost records by then is told first (see WatchTrace).
void PrintResult(const std::string& text);

// The trace of the command: the first write to it that fails is told once, as a line
// on stderr and, with --json, as the member "traceError" of the result object that
// follows it. The command goes on either way.
void WatchTrace(const CliContext& context, std::shared_ptr<CExchangeTrace> trace);
// Tells what the trace lost and was not told yet; for the end of the program, when the
// last channel has handed its records over. Stops watching.
void EndTraceWatch();

}  // namespace tavix::cli
