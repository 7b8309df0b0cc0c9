// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tavix {

// Makes CreateChannel build the serial port's and the USB cable's channel classes for
// their port kinds.
void RegisterTransportChannelClasses();

}  // namespace tavix
