// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The LAN discovery: one broadcast question on UDP and the answers of the adapters.
// Each answer goes to the application's LAN answer list and becomes a device of the
// list, after its identity and configuration were read over the LAN channel.
// Installed as the probe of the LAN device kinds when the program starts.
#include <vector>

#include "cable/device.h"
#include "lan/lan_answer.h"
#include "transport/ipv4.h"

namespace tavix {

// The probe of the LAN kinds on the LAN candidate's port (no-bind, interface): every
// adapter that answers is added to list. 1 when at least one adapter answered.
int ProbeLanAdapters(const CPortInfo& candidate, IDeviceList& list);

// One question and its answers, nothing else: no device, no identity read, the LAN
// answer list untouched. For callers that need the adapters' current settings (the
// terminal's `lan set`). Opened with no-bind 1 on port 292; false when the socket
// could not be opened.
bool QueryLanAnswers(std::vector<LanAnswer>* answers);

// What one answer says, as the discovery takes it: in `port` (the candidate's
// descriptor) the adapter's address and hardware address, then the version, name,
// kind and catalogue kind; then its identity read over the stream (zeros when that
// fails).
SDeviceIdentity TakeLanAnswer(const LanAnswer& answer, CPortInfo port);

// The adapter at one address, for the terminal's `identify --port IP:a.b.c.d`: what
// its discovery answer says when it answers a question, else what it tells over the
// stream (version, and the kind from its hardware type); then its identity. The LAN
// answer list is not touched; *answers (when given) receives every answer to the
// question. 1 when a device was added to list, 0 when nothing answered at that address.
int IdentifyLanAdapterAt(const Ipv4Address& address, IDeviceList& list, std::vector<LanAnswer>* answers = nullptr);

}  // namespace tavix
