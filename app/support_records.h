// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop program keeps for support: the update history in the user's state
// folder, and the exchange trace that TAVIX_TRACE names.

namespace tavix {

// Installs both. False (after a message on stderr and in a window) when TAVIX_TRACE
// names a file that cannot be written: the program then ends, as for an unusable
// settings file, rather than run without the trace that was asked for.
bool StartSupportRecords();

}  // namespace tavix
