// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The messages the USB channel's events become: the two fixed texts of a failed
// restart, and the access the system refused, naming the udev rule that grants it.
#include "transport/usb_notices.h"

namespace tavix {

class CUsbMessages : public IUsbNotices {
 public:
  void RestartFailed(RestartStep step) override;
  void AccessDenied() override;
};

}  // namespace tavix
