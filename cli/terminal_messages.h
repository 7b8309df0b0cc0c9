// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message boxes of the core on a terminal: the text goes to stderr; a question
// is answered by a line from stdin, or at once with yes when the user gave --yes.
// A question that gets no answer (the input ended) is answered with the safe choice.
#include <string>

#include "core/ui.h"

namespace tavix::cli {

class CTerminalProgress;

// True when answer means yes: the yes button's caption of the program's language or
// its first letter, or y / yes, without regard to case.
bool IsYesAnswer(const std::string& answer, const std::string& yesText);

class CTerminalMessages : public IMessageSink {
 public:
  // progress may be null; an open bar line is ended before a message is written.
  CTerminalMessages(bool assumeYes, int inputFd, CTerminalProgress* progress)
      : assumeYes_(assumeYes), inputFd_(inputFd), progress_(progress) {}

  MsgResult Show(const MessageBoxRequest& request) override;

 private:
  bool assumeYes_;
  int inputFd_;
  CTerminalProgress* progress_;
};

}  // namespace tavix::cli
