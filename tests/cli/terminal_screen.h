// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small screen for what tavix-cli writes to a terminal: it knows the few controls the
// program uses (carriage return, line feed, cursor up, clear to the end of the line and
// of the screen) and keeps the lines as a user would read them. Anything else fails the
// test.
#include <string>
#include <vector>

namespace tavix::testing {

class CScreen {
 public:
  void Play(const std::string& text);
  // The lines from the top, without trailing blank lines.
  std::vector<std::string> Lines() const;

 private:
  std::string& Row();
  void Control(char what, int n);

  std::vector<std::string> rows_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
};

}  // namespace tavix::testing
