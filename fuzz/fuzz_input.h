// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every fuzz target of this folder shares: the first bytes of an input choose what
// the program does, the rest is what the other side sends; and the parts of the
// program's state that a target must quiet before it runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/ui.h"

namespace tavix::fuzz {

// Reads the leading choice bytes of an input; a missing one reads as 0.
class CInputHead {
 public:
  explicit CInputHead(std::span<const std::uint8_t> input) : input_(input) {}
  std::uint8_t Next() { return used_ < input_.size() ? input_[used_++] : 0; }
  // Everything after the choice bytes taken so far.
  std::span<const std::uint8_t> Rest() const { return input_.subspan(std::min(used_, input_.size())); }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t used_ = 0;
};

// Takes every message box with its safe answer and shows nothing: a message is an
// outcome the program foresaw, not a finding.
class CSilentMessages : public IMessageSink {
 public:
  MsgResult Show(const MessageBoxRequest&) override { return MsgResult::kOk; }
};

// Keeps a value the program read out of an input alive, so that every byte a parser
// produced is really read (and seen by the sanitizers), not optimised away.
template <typename T>
void Use(const T& value) {
  volatile auto sink = value;
  (void)sink;
}

// Installs the silent message sink in the application object (once per process).
void QuietTheApplication();

}  // namespace tavix::fuzz
