// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Moves the calling process into a network namespace of its own with nothing but
// loopback, so that no connection or datagram of a fuzz run can leave this machine
// (and none can meet another program's sockets). Needs root or CAP_SYS_ADMIN.
#include <string>

namespace tavix::fuzz {

// False with the reason when the namespace could not be made; the caller must not
// open a socket then.
bool EnterPrivateNetwork(std::string* error);

}  // namespace tavix::fuzz
