// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_text.h"

#include <cstdio>

#include "cli/utf8_sequence.h"

namespace tavix::cli {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  // Four characters, such as \x1b, and the terminating NUL.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// U+0080 to U+009F: two bytes, C2 80 to C2 9F.
bool IsEightBitControl(std::string_view sequence) {
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

std::string Shown(std::string_view text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const unsigned char byte = static_cast<unsigned char>(text[0]);
    std::size_t take = 1;
    if (byte == '\n' && keepLineEnds) {
      out += '\n';
    } else if (IsControl(byte)) {
      AppendEscaped(out, byte);
    } else if (std::size_t length = Utf8SequenceLength(text); length == 0) {
      // Only one byte is taken, so reading resumes right after it: E2 82 41 becomes \xe2\x82A.
      AppendEscaped(out, byte);
    } else if (IsEightBitControl(text.substr(0, length))) {
      for (std::size_t i = 0; i < length; ++i) AppendEscaped(out, static_cast<unsigned char>(text[i]));
      take = length;
    } else {
      out.append(text.data(), length);
      take = length;
    }
    text.remove_prefix(take);
  }
  return out;
}

}  // namespace

std::string TerminalText(std::string_view text) { return Shown(text, false); }

std::string TerminalLines(std::string_view text) { return Shown(text, true); }

}  // namespace tavix::cli
