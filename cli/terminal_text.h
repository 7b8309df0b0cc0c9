// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text from outside the program (device names and versions, settings values, device
// paths, history lines, adapter names) as tavix-cli shows it on a terminal. A byte a
// terminal would act on instead of showing, or that would cut the output short, is
// written as \xNN: the control characters (NUL as \x00, ESC as \x1b, tab, CR, ...),
// DEL, the 8-bit controls U+0080 to U+009F, and every byte that is no well-formed
// UTF-8. The JSON output has escapes of its own and takes the text as it is.
#include <string>
#include <string_view>

namespace tavix::cli {

// One value: line ends are escaped too.
std::string TerminalText(std::string_view text);
// A text of several lines (a version history): its line ends stay.
std::string TerminalLines(std::string_view text);

}  // namespace tavix::cli
