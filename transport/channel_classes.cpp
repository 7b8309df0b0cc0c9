// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/channel_classes.h"

#include <memory>

#include "transport/channel.h"
#include "transport/com_channel.h"
#include "transport/port_info.h"
#include "transport/usb_channel.h"

namespace tavix {

// Fills the registry CreateChannel looks in, so it must run before the first COM or USB channel is
// requested. The lambdas capture nothing, which lets them convert to plain ChannelMaker pointers.
void RegisterTransportChannelClasses() {
  RegisterChannelClass(kPortCom, [](const PortEnvironment& environment) -> std::unique_ptr<CChannel> {
    return std::make_unique<CComChannel>(environment);
  });
  RegisterChannelClass(kPortUsb, [](const PortEnvironment& environment) -> std::unique_ptr<CChannel> {
    return std::make_unique<CUsbChannel>(environment);
  });
}

}  // namespace tavix
