// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/network_notices.h"

#include <atomic>

namespace tavix {
namespace {

// Keeps one unowned, process-wide receiver pointer, null at first, in an atomic, so threads may
// set and fetch it without a lock.
std::atomic<INetworkNotices*>& Slot() {
  static std::atomic<INetworkNotices*> slot{nullptr};
  return slot;
}

}  // namespace

void SetNetworkNotices(INetworkNotices* notices) { Slot() = notices; }

INetworkNotices* NetworkNotices() { return Slot().load(); }

}  // namespace tavix
