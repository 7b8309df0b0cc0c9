// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The descriptors of the simulated USB cable: vendor 0x0403, product 0xECA8, one
// configuration with one vendor-specific interface and two bulk endpoints of 64 bytes.
#include <cstdint>
#include <vector>

namespace tavix::sim {

inline constexpr std::uint16_t kUsbCableVendor = 0x0403;
inline constexpr std::uint16_t kUsbCableProduct = 0xECA8;
inline constexpr std::uint8_t kUsbCableInEndpoint = 0x81;
inline constexpr std::uint8_t kUsbCableOutEndpoint = 0x02;
inline constexpr std::size_t kUsbCablePacket = 64;

// Device, configuration, interface and endpoint descriptors, as sysfs shows them in a
// device's "descriptors" file.
std::vector<std::uint8_t> UsbCableDescriptors();

}  // namespace tavix::sim
