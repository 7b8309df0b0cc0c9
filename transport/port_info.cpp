// SPDX-License-Identifier: GPL-3.0-or-later
#include "transport/port_info.h"

#include <cstdio>

#include "core/fixed_texts.h"
#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

// Turns an access path into user text and reads a LAN address back out of such text. The port kind
// picks both the text and the fields that fill it; the 0-based COM index is shown one higher, so
// index 2 reads COM3.
std::string CPortInfo::GetAccessText(int languageOffset) const {
  switch (portKind) {
    case kPortCom:
      return FormatText(LoadTextFor(text_ids::kAccessCom, languageOffset), comIndex + 1, baudRate);
    case kPortLan:
      return FormatText(LoadTextFor(text_ids::kAccessLan, languageOffset), int{ipAddress[0]},
                        int{ipAddress[1]}, int{ipAddress[2]}, int{ipAddress[3]});
    case kPortUsb:
      return LoadTextFor(text_ids::kAccessUsb, languageOffset);
    default:
      return LoadTextFor(text_ids::kAccessUnknown, languageOffset);
  }
}

std::string CPortInfo::GetAccessText() const { return GetAccessText(CurrentLanguageOffset()); }

std::uint32_t CPortInfo::SerialNumber() const {
  // A hardware address ending in 0A 0B 0C gives 0x0A0B0C, 658188, which GetSerialText shows as
  // 00658188. Three bytes reach at most 16777215, so eight digits hold every value.
  return (std::uint32_t{macAddress[3]} << 16) | (std::uint32_t{macAddress[4]} << 8) | macAddress[5];
}

std::string CPortInfo::GetSerialText() const {
  if (portKind != kPortLan) return fixed::kNoSerialNumber;
  return FormatText("%08ld", static_cast<long>(SerialNumber()));
}

bool ParseAccessTextAddress(const std::string& accessText, std::array<std::uint8_t, 4>* address) {
  std::size_t start = accessText.find_first_not_of("IP: ");
  if (start == std::string::npos) return false;
  unsigned a, b, c, d;
  char extra;
  if (std::sscanf(accessText.c_str() + start, "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  *address = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
              static_cast<std::uint8_t>(d)};
  return true;
}

}  // namespace tavix
