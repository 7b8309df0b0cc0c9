// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the USB channel has to tell a user: a restart of the cable that failed, and a
// cable the system does not let this program open. The channel decides when; the
// program decides how it is told by installing its receiver at start-up.
namespace tavix {

class IUsbNotices {
 public:
  virtual ~IUsbNotices() = default;
  enum class RestartStep { kDisable, kEnable };
  // One step of the cable's restart failed.
  virtual void RestartFailed(RestartStep step) = 0;
  // The cable is there, but the system refused this program access to it.
  virtual void AccessDenied() = 0;
};

// Null: the events go unreported.
void SetUsbNotices(IUsbNotices* notices);
IUsbNotices* UsbNotices();

}  // namespace tavix
