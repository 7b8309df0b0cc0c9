// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/report.h"

#include <cstdio>

#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "transport/exchange_trace.h"

namespace tavix::cli {
namespace {

constexpr char kProgramName[] = "tavix-cli";

// Whether the command has printed its result document: a failure after it adds none.
bool resultPrinted = false;

// A message is one line: line ends inside it (from a text of the string table or a
// device) would split it.
std::string Flattened(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The message as the terminal shows it: one line, and what it quotes from outside escaped.
std::string OneLine(const std::string& text) { return TerminalText(Flattened(text)); }

void WriteAll(const std::string& text, std::FILE* stream) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

struct TraceWatch {
  const CliContext* context = nullptr;
  std::shared_ptr<CExchangeTrace> trace;
  bool told = false;
};
TraceWatch traceWatch;

// The message for a trace that lost records; empty while it lost none or it was told.
std::string UntoldTraceFailure() {
  if (!traceWatch.trace || traceWatch.told) return {};
  const std::string failure = traceWatch.trace->WriteFailure();
  if (failure.empty()) return {};
  traceWatch.told = true;
  const std::string message =
      FormatText(LoadText(text_ids::kTraceIncomplete), traceWatch.trace->Path().c_str(), failure.c_str());
  Note(*traceWatch.context, message);
  return message;
}

// The result object with "traceError" as its last member; other documents as they are.
std::string WithTraceError(const std::string& text, const std::string& message) {
  const std::size_t close = text.find_last_of('}');
  if (text.empty() || text[0] != '{' || close == std::string::npos) return text;
  std::string head = text.substr(0, close);
  while (!head.empty() && (head.back() == '\n' || head.back() == ' ')) head.pop_back();
  CJsonWriter value;
  value.String(FailureDetail(message));
  std::string quoted = value.Text();
  while (!quoted.empty() && quoted.back() == '\n') quoted.pop_back();
  return head + (head.back() == '{' ? "" : ",") + "\n  \"traceError\": " + quoted + "\n" + text.substr(close);
}

}  // namespace

void WatchTrace(const CliContext& context, std::shared_ptr<CExchangeTrace> trace) {
  traceWatch = TraceWatch{&context, std::move(trace), false};
}

void EndTraceWatch() {
  UntoldTraceFailure();
  traceWatch = TraceWatch{};
}

int Fail(const CliContext& context, int exitCode, const std::string& message) {
  if (context.options.json && !resultPrinted) {
    CJsonWriter json;
    json.BeginObject().Member("error", FailureDetail(message)).EndObject();
    PrintResult(json.Text());
  }
  context.progress.EndLine();
  WriteAll(MessageLine(context, message), stderr);
  return exitCode;
}

void Note(const CliContext& context, const std::string& message) {
  context.progress.EndLine();
  WriteAll(MessageLine(context, message), stderr);
}

std::string MessageLine(const CliContext& context, const std::string& message) {
  std::string line = std::string(kProgramName) + ": ";
  if (!context.options.commandName.empty()) line += context.options.commandName + ": ";
  return line + OneLine(message) + "\n";
}

int FailWithoutCommand(int exitCode, const std::string& message) {
  WriteAll(std::string(kProgramName) + ": " + OneLine(message) + "\n", stderr);
  return exitCode;
}

std::string FailureDetail(const std::string& message) { return Flattened(message); }

void PrintResult(const std::string& text) {
  const std::string traceFailure = UntoldTraceFailure();
  const bool json = traceWatch.context && traceWatch.context->options.json;
  const std::string shown = json && !traceFailure.empty() ? WithTraceError(text, traceFailure) : text;
  resultPrinted = true;
  WriteAll(shown.empty() || shown.back() != '\n' ? shown + "\n" : shown, stdout);
}

}  // namespace tavix::cli
