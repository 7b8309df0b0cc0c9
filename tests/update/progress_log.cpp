// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/update/progress_log.h"

namespace tavix::testing {

// Condenses the recorded paints by comparing each with the last value kept, so a value that
// returns later is listed again.
std::vector<std::string> CProgressLog::LabelRuns() const {
  std::vector<std::string> runs;
  for (const SPaint& p : paints_) {
    if (runs.empty() || runs.back() != p.label) runs.push_back(p.label);
  }
  return runs;
}

std::vector<std::int32_t> CProgressLog::PositionRuns() const {
  std::vector<std::int32_t> runs;
  for (const SPaint& p : paints_) {
    // Positions 0, 128, 128, 0 give 0, 128, 0.
    if (runs.empty() || runs.back() != p.pos) runs.push_back(p.pos);
  }
  return runs;
}

}  // namespace tavix::testing
