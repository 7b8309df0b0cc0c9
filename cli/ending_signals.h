// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals that end the program: Ctrl-C (SIGINT), Ctrl-\ (SIGQUIT), a closed
// terminal (SIGHUP) and a request to stop (SIGTERM: timeout, a service stop). A step
// that must not simply be cut off (a hidden password read, a firmware update) handles
// them in a scope; what was in force before comes back at its end, so scopes nest.
#include <csignal>
#include <cstddef>
#include <iterator>

namespace tavix::cli {

inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class CEndingSignalsHandled {
 public:
  // handler must be async-signal-safe; it runs with the other ending signals blocked.
  explicit CEndingSignalsHandled(void (*handler)(int));
  ~CEndingSignalsHandled();
  CEndingSignalsHandled(const CEndingSignalsHandled&) = delete;
  CEndingSignalsHandled& operator=(const CEndingSignalsHandled&) = delete;

  // For a handler of the innermost scope: hands the signal on to what was in force
  // before the scope began, once the handler has returned (the default ends the
  // program, as the signal would have without the scope). Async-signal-safe.
  static void PassOn(int signalNumber);

 private:
  CEndingSignalsHandled* outer_;
  struct sigaction previous_[std::size(kEndingSignals)];
};

}  // namespace tavix::cli
