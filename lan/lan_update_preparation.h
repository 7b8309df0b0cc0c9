// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the update of a kind-6 adapter sends before its loader is started: one datagram
// "QV_LAN!C" to the adapter's discovery port, from the first free local port of
// 40501..40550. Installed as the update's preparation when the program starts.
#include <cstdint>

#include "transport/ipv4.h"

namespace tavix {

class CDevice;

// 0 when the datagram went out; else the socket error (10000 and up) that stopped it.
int SendUpdatePreparation(const Ipv4Address& adapter);
int PrepareLanUpdate(const CDevice& device);

}  // namespace tavix
