// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_lines.h"

namespace tavix {

std::vector<std::string> SplitDisplayLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      if (i > start) lines.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

}  // namespace tavix
