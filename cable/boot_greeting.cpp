// SPDX-License-Identifier: GPL-3.0-or-later
#include "cable/boot_greeting.h"

#include "cable/link_protocol.h"

namespace tavix {
namespace {

// The greeting after its first byte: four more bytes, the loader's text.
constexpr std::size_t kGreetingLength = 5;
constexpr std::uint8_t kKind1Greeting = 'S';  // the kind-1 loader greets with "SS"

bool IsRestartNoise(std::uint8_t b) { return b == 0x00 || b == 0xFF; }

bool StartsGreeting(std::uint8_t b) {
  return b == link::kLoaderRestartGreeting || b == 'H' || b == kKind1Greeting;
}

}  // namespace

BootGreetingMatch MatchBootGreeting(std::span<const std::uint8_t> bytes) {
  using Verdict = BootGreetingMatch::Verdict;
  if (bytes.empty()) return {Verdict::kNeedsMore};
  const std::size_t start = IsRestartNoise(bytes[0]) ? 1 : 0;
  if (bytes.size() <= start) return {Verdict::kNeedsMore};
  if (!StartsGreeting(bytes[start])) return {Verdict::kNotAGreeting};
  if (bytes[start] == kKind1Greeting) {
    if (bytes.size() <= start + 1) return {Verdict::kNeedsMore};
    if (bytes[start + 1] != kKind1Greeting) return {Verdict::kNotAGreeting};
  }
  const std::size_t length = start + kGreetingLength;
  if (bytes.size() < length) return {Verdict::kNeedsMore};
  return {Verdict::kGreeting, length};
}

}  // namespace tavix
