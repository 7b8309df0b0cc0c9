// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/port_name.h"

namespace tavix {

std::string ShortPortName(const CPortInfo& port) {
  switch (port.portKind) {
    case kPortCom: return "COM" + std::to_string(port.comIndex + 1);
    case kPortUsb: return "USB";
    // The access text of a LAN adapter is its address in both languages.
    case kPortLan: return port.GetAccessText(0);
    default: return "unknown";
  }
}

}  // namespace tavix
