#include "cli/report.h"

#include <cstdio>

#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"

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

}  // namespace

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
  resultPrinted = true;
  WriteAll(text.empty() || text.back() != '\n' ? text + "\n" : text, stdout);
}

}  // namespace tavix::cli
