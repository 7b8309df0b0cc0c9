// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The access path of a device: a COM port at a baud rate, an IPv4 address on the
// LAN, or the USB cable.
#include <array>
#include <cstdint>
#include <string>

namespace tavix {

enum PortKind : std::int32_t { kPortUnknown = 0, kPortCom = 1, kPortLan = 2, kPortUsb = 3 };

class CPortInfo {
 public:
  std::int32_t portKind = kPortUnknown;
  std::int32_t comIndex = -1;  // 0-based: COM1 is 0
  std::int32_t baudRate = 19200;
  std::array<std::uint8_t, 4> ipAddress{};   // first octet first
  std::array<std::uint8_t, 6> macAddress{};
  std::uint16_t ifIndex = 0xFFFF;  // the PC's interface to use; 0xFFFF none
  std::int32_t noBind = 0;         // 1: bind sockets to any local address

  // The interface and bind mode do not make a different device: two answers of one
  // adapter over two interfaces are the same device.
  friend bool operator==(const CPortInfo& a, const CPortInfo& b) {
    return a.portKind == b.portKind && a.comIndex == b.comIndex && a.baudRate == b.baudRate &&
           a.ipAddress == b.ipAddress && a.macAddress == b.macAddress;
  }

  // "COM%d %d Baud", "IP:%d.%d.%d.%d", "USB" or "unbekannt", in the given language.
  std::string GetAccessText(int languageOffset) const;
  std::string GetAccessText() const;  // current language

  // LAN adapters: the last three bytes of the hardware address, big-endian.
  std::uint32_t SerialNumber() const;
  // "%08ld" of the serial number for a LAN adapter, "--------" for every other path.
  std::string GetSerialText() const;
};

// Reads the address back from an access text: leading 'I', 'P', ':' and blanks are
// dropped, the rest is a dotted address. False when it is not one.
bool ParseAccessTextAddress(const std::string& accessText, std::array<std::uint8_t, 4>* address);

}  // namespace tavix
