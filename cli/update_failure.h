// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The detail the terminal adds to a failed update's line: where it stopped and why.
#include <string>

#include "firmware/update_outcome.h"

namespace tavix::cli {

// ": <step>[ at address 0x...][ (<cause>)]"; empty for an update that succeeded. A port
// that went away meanwhile (a USB cable pulled) is the cause the update itself reports.
std::string UpdateFailureDetail(const UpdateOutcome& outcome);

}  // namespace tavix::cli
