// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines typed by the user: answers to questions and the service password. Input is
// read byte by byte, so nothing beyond the line end is consumed and a password
// followed by an answer can come from one pipe.
#include <optional>
#include <string>

namespace tavix::cli {

// One line from fd without its line end (a CR before it is dropped too); none when
// the input ends before a byte was read.
std::optional<std::string> ReadInputLine(int fd);

// Writes prompt to stderr and reads one line from fd. When fd is a terminal its echo
// is off while the line is typed (and put back even when a signal ends the program).
std::optional<std::string> ReadHiddenLine(int fd, const std::string& prompt);

// The first line of a file, without its line end. False with the system's reason.
bool ReadFirstLine(const std::string& path, std::string* line, std::string* reason);

// Overwrites the text before it is released, so a password does not linger in freed memory.
void WipeText(std::string& text);

}  // namespace tavix::cli
