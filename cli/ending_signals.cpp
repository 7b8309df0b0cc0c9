// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ending_signals.h"

#include <atomic>

namespace tavix::cli {
namespace {

// The scope whose handlers are in force; read by PassOn inside a handler.
std::atomic<CEndingSignalsHandled*> innermost{nullptr};

}  // namespace

CEndingSignalsHandled::CEndingSignalsHandled(void (*handler)(int)) : outer_(innermost.load()) {
  struct sigaction action {};
  action.sa_handler = handler;
  // A handler may interrupt a wait, but the program's reads and writes go on.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  innermost.store(this);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &action, &previous_[i]);
}

CEndingSignalsHandled::~CEndingSignalsHandled() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
  innermost.store(outer_);
}

void CEndingSignalsHandled::PassOn(int signalNumber) {
  CEndingSignalsHandled* scope = innermost.load();
  if (!scope) return;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] != signalNumber) continue;
    ::sigaction(signalNumber, &scope->previous_[i], nullptr);
    // Blocked while the handler runs: it arrives as soon as the handler returns.
    ::raise(signalNumber);
  }
}

}  // namespace tavix::cli
