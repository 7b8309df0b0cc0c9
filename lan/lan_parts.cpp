// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_parts.h"

#include <memory>

#include "cable/device.h"
#include "firmware/device_update.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "lan/lan_update_preparation.h"
#include "transport/channel.h"
#include "transport/port_info.h"

namespace tavix {

void RegisterLanParts() {
  // Every search and every link made for a LAN descriptor gets this class.
  RegisterChannelClass(kPortLan, [](const PortEnvironment&) -> std::unique_ptr<CChannel> {
    return std::make_unique<CLanChannel>();
  });
  RegisterLanProbe(&ProbeLanAdapters);
  RegisterUpdatePreparation(&PrepareLanUpdate);
}

}  // namespace tavix
