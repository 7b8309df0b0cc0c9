// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes a test peer speaks as a device would, and the port most tests use, written
// down once for the tests and apart from the program's own constants: a wrong value
// there does not hide itself here.
#include <cstdint>

#include "transport/port_info.h"

namespace tavix::testing {

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kDle = 0x10;
inline constexpr std::uint8_t kNak = '!';

// COM1 at the command protocol's 19200 baud (with another port kind: that kind's
// descriptor with the same numbers).
inline CPortInfo Com1(std::int32_t portKind = kPortCom) {
  CPortInfo port;
  port.portKind = portKind;
  port.comIndex = 0;
  port.baudRate = 19200;
  return port;
}

}  // namespace tavix::testing
