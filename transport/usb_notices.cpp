// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/usb_notices.h"

#include <atomic>

namespace tavix {
namespace {

// Holds one process-wide receiver pointer in a function-local atomic, so threads can swap and
// fetch it without a lock.
std::atomic<IUsbNotices*>& Slot() {
  static std::atomic<IUsbNotices*> slot{nullptr};
  return slot;
}

}  // namespace

// Ownership stays with the caller: the receiver must outlive any use of a pointer already fetched.
void SetUsbNotices(IUsbNotices* notices) { Slot() = notices; }

IUsbNotices* UsbNotices() { return Slot().load(); }

}  // namespace tavix
