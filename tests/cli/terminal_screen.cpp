// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/terminal_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavix::testing {

void CScreen::Play(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      ++row_;
      column_ = 0;
    } else if (c == '\x1b') {
      ASSERT_LT(i + 1, text.size());
      ASSERT_EQ(text[i + 1], '[');
      std::size_t end = i + 2;
      int n = 0;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') n = n * 10 + (text[end++] - '0');
      ASSERT_LT(end, text.size());
      Control(text[end], n);
      i = end;
    } else {
      Row().resize(std::max(Row().size(), column_ + 1), ' ');
      Row()[column_++] = c;
    }
  }
}

std::vector<std::string> CScreen::Lines() const {
  std::vector<std::string> lines = rows_;
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string& CScreen::Row() {
  if (rows_.size() <= row_) rows_.resize(row_ + 1);
  return rows_[row_];
}

void CScreen::Control(char what, int n) {
  switch (what) {
    case 'A':
      ASSERT_GE(row_, static_cast<std::size_t>(n)) << "the cursor went above the screen";
      row_ -= static_cast<std::size_t>(n);
      break;
    case 'K':
      if (Row().size() > column_) Row().resize(column_);
      break;
    case 'J':
      if (Row().size() > column_) Row().resize(column_);
      if (rows_.size() > row_ + 1) rows_.resize(row_ + 1);
      break;
    default: FAIL() << "unexpected control " << what;
  }
}

}  // namespace tavix::testing
