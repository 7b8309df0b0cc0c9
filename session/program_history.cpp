// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/program_history.h"

#include "firmware/firmware_entry.h"

namespace tavix {
namespace {

// The kind whose catalogue entry holds nothing but the program's history file.
constexpr int kProgramOwnKind = 0;

}  // namespace

std::string ProgramHistoryText() {
  CFirmwareEntry entry;
  entry.SetKind(kProgramOwnKind);
  // 0 to 0 asks for the default range of versions.
  return entry.GetHistoryText(0, 0);
}

}  // namespace tavix
