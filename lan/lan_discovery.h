#pragma once
// The LAN discovery: one broadcast question on UDP and the answers of the adapters.
// Each answer goes to the application's LAN answer list and becomes a device of the
// list, after its identity and configuration were read over the LAN channel.
// Installed as the probe of the LAN device kinds when the program starts.
#include <vector>

#include "cable/device.h"
#include "core/tavix_app.h"

namespace tavix {

// The probe of the LAN kinds. prober's port is the candidate's (no-bind, interface);
// its record is overwritten answer by answer and each AddDevice keeps a copy. 1 when
// at least one adapter answered.
int ProbeLanAdapters(CDevice& prober, IDeviceList& list);

// One question and its answers, nothing else: no device, no identity read, the LAN
// answer list untouched. For callers that need the adapters' current settings (the
// terminal's `lan set`). Opened with no-bind 1 on port 292; false when the socket
// could not be opened.
bool QueryLanAnswers(std::vector<LanAnswer>* answers);

}  // namespace tavix
