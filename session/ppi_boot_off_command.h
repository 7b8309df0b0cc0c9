// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PPI boot off as both front ends run it: the procedure on the line or the USB
// cable's channel, then its messages in the order the cable gave their reasons.
#include <functional>

#include "cable/ppi_boot_off.h"

namespace tavix {

// Shows one "NAK" per NAK, then "Reset ausgelöst" or "Reset ausgeführt" by the result;
// nothing more when the cable did not answer.
SPpiBootOffReport RunSerialPpiBootOffCommand(ISerialLine& line);

// Shows message 134 on success and 135 on failure; nothing when the channel did not
// open at first.
UsbPpiBootOffResult RunUsbPpiBootOffCommand(CChannel& channel, const std::function<void(int ms)>& pause);

// The messages of what the two variants found, for a caller that ran them itself.
void ShowPpiBootOffReport(const SPpiBootOffReport& report);
void ShowUsbPpiBootOffResult(UsbPpiBootOffResult result);

}  // namespace tavix
