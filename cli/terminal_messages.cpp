// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_messages.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "cli/terminal_input.h"
#include "cli/terminal_progress.h"
#include "cli/terminal_text.h"

namespace tavix::cli {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

void WriteError(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// The safe answer when nobody can answer: no for a question, cancel or abort otherwise.
MsgResult SafeChoice(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk: return MsgResult::kOk;
    case MsgButtons::kYesNo: return MsgResult::kNo;
    // No is an answer of its own here (the emergency loader's full transfer).
    case MsgButtons::kYesNoCancel: return MsgResult::kCancel;
    case MsgButtons::kAbortRetryIgnore: return MsgResult::kAbort;
    default: return MsgResult::kCancel;
  }
}

bool IsQuestion(MsgButtons buttons) { return buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoCancel; }

}  // namespace

bool IsYesAnswer(const std::string& answer, const std::string& yesText) {
  const std::string a = Lower(Trim(answer));
  if (a.empty()) return false;
  const std::string yes = Lower(yesText);
  return a == yes || a == "y" || a == "yes" || (!yes.empty() && a == yes.substr(0, 1));
}

MsgResult CTerminalMessages::Show(const MessageBoxRequest& request) {
  if (progress_) progress_->EndLine();
  const std::string text = request.caption + ": " + TerminalLines(request.text);
  if (!IsQuestion(request.buttons)) {
    WriteError(text + "\n");
    return SafeChoice(request.buttons);
  }
  const std::string choices = " [" + request.yesText + "/" + request.noText + "] ";
  if (assumeYes_) {
    WriteError(text + choices + request.yesText + "\n");
    return MsgResult::kYes;
  }
  WriteError(text + choices);
  std::optional<std::string> answer = ReadInputLine(inputFd_);
  // An answer from a pipe, or none at all, did not end the question's line.
  if (!answer || ::isatty(inputFd_) != 1) WriteError("\n");
  if (!answer) return SafeChoice(request.buttons);
  if (IsYesAnswer(*answer, request.yesText)) return MsgResult::kYes;
  // With a third choice only a plain no means no; anything else cancels.
  if (request.buttons == MsgButtons::kYesNoCancel && !IsYesAnswer(*answer, request.noText)) {
    return MsgResult::kCancel;
  }
  return MsgResult::kNo;
}

}  // namespace tavix::cli
