// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/current_device.h"

#include <atomic>

namespace tavix {
namespace {

std::atomic<CDevice*>& Slot() {
  static std::atomic<CDevice*> slot{nullptr};
  return slot;
}

}  // namespace

CDevice* CurrentDevice() { return Slot().load(); }

void SetCurrentDevice(CDevice* device) { Slot() = device; }

}  // namespace tavix
