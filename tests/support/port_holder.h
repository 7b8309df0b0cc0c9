// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a program has a serial port open now, as its UUCP lock file says: a test
// that acts on the device end (a power cycle whose greeting the program must hear)
// waits for this instead of for a time.
#include <sys/types.h>

#include <chrono>
#include <string>

namespace tavix::testing {

// The lock file of the port, in the lock folder the environment gives, names pid.
bool PortHeldBy(const std::string& devicePath, pid_t pid);

// Waits for PortHeldBy; false once `guard` (a hang guard, not a measure) has passed.
bool WaitUntilPortHeldBy(const std::string& devicePath, pid_t pid,
                         std::chrono::milliseconds guard = std::chrono::minutes(2));

}  // namespace tavix::testing
