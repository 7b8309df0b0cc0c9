// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/packet_driver.h"

namespace tavix {

int InstallPacketDriverService() { return 0; }

void RemovePacketDriverService() {}

}  // namespace tavix
