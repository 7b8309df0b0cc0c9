// SPDX-License-Identifier: GPL-3.0-or-later
// A version history file of the firmware folder and the text of changes the program
// builds from it for an update.
//
// Input: bytes 0-1 the device's version, bytes 2-3 the folder's version (packed digits,
// most significant byte first: 01 09 is 1.09), the rest is the file.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/history_text.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using fuzz::Use;
  fuzz::CInputHead head(std::span<const std::uint8_t>(data, size));
  std::uint32_t from = head.Next();
  from = from << 8 | head.Next();
  std::uint32_t to = head.Next();
  to = to << 8 | head.Next();
  const std::span<const std::uint8_t> file = head.Rest();

  const std::vector<std::string> lines =
      SplitHistoryLines(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  Use(HistoryTextOf(lines, from, to).size());
  Use(HistorySectionOf(lines, to).size());
  return 0;
}
