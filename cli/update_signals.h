// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// While the firmware is written, the signals that would end the program (Ctrl-C, a
// closed terminal, timeout, a service stop) do not: a device cut off in the middle of
// a burn is left in its loader. Each such signal writes a line that the program waits
// for the update to end, and the update goes on to its end as it would have; a run of
// several devices (update --all) is stopped, so that no further device begins. A closed
// pipe on stdout or stderr does not end it either (with the terminal closed, a pager
// or tee behind the program goes away too).
#include <csignal>
#include <string>

#include "cli/ending_signals.h"

namespace tavix {
class CUpdateRun;
}

namespace tavix::cli {

// A closed pipe on stdout or stderr is a failed write, not the end of the program, for
// the time of the scope. A command whose device is done keeps one to its end: the
// result it can no longer print does not undo the update.
class CClosedOutputIgnored {
 public:
  CClosedOutputIgnored();
  ~CClosedOutputIgnored();
  CClosedOutputIgnored(const CClosedOutputIgnored&) = delete;
  CClosedOutputIgnored& operator=(const CClosedOutputIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

// How many lines the signals have written so far (a display redrawn in place on the
// terminal draws itself anew below them).
unsigned UpdateSignalLinesWritten();

class CUpdateSignalsHeld {
 public:
  // line: written as it is on stderr for every signal; a very long one is cut. run:
  // stopped by the first signal (it must outlive the scope).
  explicit CUpdateSignalsHeld(const std::string& line, CUpdateRun* run = nullptr);
  ~CUpdateSignalsHeld();
  CUpdateSignalsHeld(const CUpdateSignalsHeld&) = delete;
  CUpdateSignalsHeld& operator=(const CUpdateSignalsHeld&) = delete;

 private:
  CClosedOutputIgnored closedOutput_;
  CUpdateRun* outerRun_;
  CEndingSignalsHandled handled_;
};

}  // namespace tavix::cli
