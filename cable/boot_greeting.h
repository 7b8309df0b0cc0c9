// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The greeting a boot loader sends when it comes up by itself. Nothing asked for it,
// so bytes of other origin (late answers of another loader, noise) may come before it;
// only bytes of the greeting's form count as one.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavix {

struct BootGreetingMatch {
  enum class Verdict {
    kNotAGreeting,  // the first byte starts no greeting: drop it and look again
    kNeedsMore,     // a greeting may start here; more bytes decide
    kGreeting,      // the bytes start with a whole greeting
  };
  Verdict verdict = Verdict::kNotAGreeting;
  // For kGreeting: the bytes the greeting must have; one more may follow and belongs
  // to it.
  std::size_t length = 0;
};

// Whether bytes (read in order, the oldest first) start with a boot loader's greeting:
// 'h' or 'H' and four more bytes, or "SS" and three more, with at most one byte of
// restart noise (0x00 or 0xFF) before it.
BootGreetingMatch MatchBootGreeting(std::span<const std::uint8_t> bytes);

}  // namespace tavix
