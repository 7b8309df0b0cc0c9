// SPDX-License-Identifier: GPL-3.0-or-later
// The update history file (history.jsonl): the entries a reader takes from it, and that
// every entry it takes is written back as a line that reads back the same.
//
// Input: the file.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "session/update_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  const UpdateHistoryRead read =
      ParseUpdateHistoryText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const UpdateHistoryEntry& entry : read.entries) {
    const std::string line = UpdateHistoryLine(entry);
    const std::optional<UpdateHistoryEntry> back = ParseUpdateHistoryLine(line);
    if (!back || UpdateHistoryLine(*back) != line) std::abort();
  }
  fuzz::Use(read.entries.size() + static_cast<std::size_t>(read.skippedLines));
  return 0;
}
