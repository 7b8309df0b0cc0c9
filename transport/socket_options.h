// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small socket steps both socket classes take the same way.
#include <cstdint>

#include "transport/ipv4.h"

namespace tavix {

inline constexpr int kInvalidSocket = -1;

// Sets SO_RCVTIMEO or SO_SNDTIMEO; 0 or less waits without limit. True on success.
bool ApplySocketTimeout(int socket, int option, int ms);

// Shuts the socket down in both directions, turns lingering on with a time of 0
// so that closing discards unsent data at once (a stream is reset, nothing is left
// waiting in the kernel), closes it and marks it invalid. Nothing for an invalid one.
void CloseWithoutLinger(int* socket);

// The address and port the socket is bound to; the any-address and 0 when unknown.
Ipv4Address LocalAddressOf(int socket, std::uint16_t* port = nullptr);

}  // namespace tavix
