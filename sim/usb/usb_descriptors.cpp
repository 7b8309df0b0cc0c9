// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/usb/usb_descriptors.h"

namespace tavix::sim {
namespace {

constexpr std::uint8_t Low(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }
constexpr std::uint8_t High(unsigned value) { return static_cast<std::uint8_t>((value >> 8) & 0xFF); }

}  // namespace

std::vector<std::uint8_t> UsbCableDescriptors() {
  constexpr unsigned kConfigTotal = 9 + 9 + 7 + 7;
  return {
      // device: USB 2.0, class per interface, control packets of 64, one configuration
      18, 1, 0x00, 0x02, 0, 0, 0, 64, Low(kUsbCableVendor), High(kUsbCableVendor), Low(kUsbCableProduct),
      High(kUsbCableProduct), 0x00, 0x06, 0, 0, 0, 1,
      // configuration 1: one interface, bus powered, 100 mA
      9, 2, Low(kConfigTotal), High(kConfigTotal), 1, 1, 0, 0x80, 50,
      // interface 0: vendor specific, two endpoints
      9, 4, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0,
      // bulk IN and bulk OUT, 64 bytes
      7, 5, kUsbCableInEndpoint, 2, Low(kUsbCablePacket), High(kUsbCablePacket), 0,
      7, 5, kUsbCableOutEndpoint, 2, Low(kUsbCablePacket), High(kUsbCablePacket), 0};
}

}  // namespace tavix::sim
