#pragma once
// While the firmware is written, the signals that would end the program (Ctrl-C, a
// closed terminal, timeout, a service stop) do not: a device cut off in the middle of
// a burn is left in its loader. Each such signal writes a line that the program waits
// for the update to end, and the update goes on to its end as it would have. A closed
// pipe on stdout or stderr does not end it either (with the terminal closed, a pager
// or tee behind the program goes away too).
#include <csignal>
#include <string>

#include "cli/ending_signals.h"

namespace tavix::cli {

class CUpdateSignalsHeld {
 public:
  // line: written as it is on stderr for every signal; a very long one is cut.
  explicit CUpdateSignalsHeld(const std::string& line);
  ~CUpdateSignalsHeld();
  CUpdateSignalsHeld(const CUpdateSignalsHeld&) = delete;
  CUpdateSignalsHeld& operator=(const CUpdateSignalsHeld&) = delete;

  // Whether an ending signal came since the scope began: a wait that has sent nothing
  // yet (for a power-cycled cable's greeting) gives up on it.
  static bool SignalSeen();

 private:
  struct sigaction previousPipe_ {};
  CEndingSignalsHandled handled_;
};

}  // namespace tavix::cli
