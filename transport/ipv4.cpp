// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/ipv4.h"

#include <cstdio>
#include <cstring>

namespace tavix {

in_addr ToInAddr(const Ipv4Address& address) {
  in_addr out{};
  // Network byte order is first octet first, the order the bytes are kept in.
  std::memcpy(&out.s_addr, address.data(), address.size());
  return out;
}

Ipv4Address FromInAddr(const in_addr& address) {
  Ipv4Address out{};
  std::memcpy(out.data(), &address.s_addr, out.size());
  return out;
}

sockaddr_in MakeSocketAddress(const Ipv4Address& address, std::uint16_t port) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  // Unlike the address, the port arrives as a host-order number and must be swapped.
  out.sin_port = htons(port);
  out.sin_addr = ToInAddr(address);
  return out;
}

Ipv4Address SubnetBroadcast(const Ipv4Address& address, const Ipv4Address& mask) {
  Ipv4Address out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(address[i] | static_cast<std::uint8_t>(~mask[i]));
  }
  return out;
}

std::string ToText(const Ipv4Address& address) {
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) +
         "." + std::to_string(address[3]);
}

std::string ToText(const MacAddress& address) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1], address[2], address[3],
                address[4], address[5]);
  return text;
}

}  // namespace tavix
