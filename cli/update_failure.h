#pragma once
// The detail the terminal adds to a failed update's line: where it stopped and why.
#include <string>

#include "firmware/update_outcome.h"

namespace tavix::cli {

// ": <step>[ at address 0x...][ (<cause>)]"; empty for an update that succeeded. When
// the port's device node went away meanwhile (a USB cable pulled), that is the cause:
// the device could not answer any more.
std::string UpdateFailureDetail(const UpdateOutcome& outcome, bool portGone = false);

}  // namespace tavix::cli
