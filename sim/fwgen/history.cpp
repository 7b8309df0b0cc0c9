// SPDX-License-Identifier: GPL-3.0-or-later
// The version history files: one section per version, newest first, in the form the
// program reads ("Version", "Datum", a rule, the text, a closing rule).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "sim/fwgen/fwgen.h"

namespace tavix::fwgen {
namespace {

// Indexed by the kind number. HistoryText tests the index against the literal 8, so a change in
// the number of names must change that test too.
constexpr const char* kKindNames[] = {"Tavix",  "Finch", "Heron", "Osprey", "Merlin",
                                      "Plover", "Egret", "Wren",  "Kestrel"};
constexpr char kRule[] = "==================================================";

// Looks at the low three digits and ignores higher bits; 0x19A fails on its last digit, 0x199
// passes.
bool IsPackedDecimal(std::uint32_t v) { return (v & 0xF) <= 9 && ((v >> 4) & 0xF) <= 9 && ((v >> 8) & 0xF) <= 9; }

std::string VersionText(std::uint32_t v) {
  char text[8];
  std::snprintf(text, sizeof text, "%u.%u%u", (v >> 8) & 0xF, (v >> 4) & 0xF, v & 0xF);
  return text;
}

// A date that grows with the version: dd.mm.yyyy.
std::string DateText(std::uint32_t v) {
  char text[16];
  // The day stays within 1 to 28, so it exists in every month. Version 0x123 is 291 and gives
  // 12.11.2009.
  std::snprintf(text, sizeof text, "%02u.%02u.%04u", 1 + v % 28, 1 + (v / 28) % 12, 2005 + (v / 64) % 40);
  return text;
}

}  // namespace

std::string HistoryText(int kind, std::uint32_t from, std::uint32_t to, bool crlf) {
  const char* name = (kind >= 0 && kind <= 8) ? kKindNames[kind] : "?";
  const std::string end = crlf ? "\r\n" : "\n";
  std::string text = std::string("Versionshistorie / version history ") + name + end + end;
  constexpr std::int64_t kHighest = 0x999;
  // The signed 64-bit counter lets the loop end when `from` is 0: it steps to -1, where an
  // unsigned one would wrap. A `from` above the upper bound leaves just the title.
  for (std::int64_t at = std::min<std::int64_t>(to, kHighest); at >= static_cast<std::int64_t>(from); --at) {
    std::uint32_t v = static_cast<std::uint32_t>(at);
    // Counting down passes through hexadecimal values that are no version: after 0x110 come 0x10F
    // to 0x10A, which are skipped, then 0x109.
    if (!IsPackedDecimal(v)) continue;
    std::string version = VersionText(v);
    text += "Version " + version + end;
    text += "Datum: " + DateText(v) + end;
    text += kRule + end;
    text += std::string("- ") + name + ": Aenderung in Version " + version + end;
    text += std::string("  ") + name + ": change in version " + version + end;
    // The build is the packed value in decimal, so version 1.23 shows build 291.
    text += "+ intern: Build " + std::to_string(v) + end;
    text += std::string("- ") + name + ": Fehlerbehebung / bug fix " + version + end;
    text += kRule + end;
    text += end;
  }
  return text;
}

}  // namespace tavix::fwgen
