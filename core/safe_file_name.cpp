// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/safe_file_name.h"

namespace tavix {

std::string SafeFileName(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (plain) {
      name += byte;
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 0x0F];
    }
  }
  // "." and ".." alone would name folders.
  if (name.find_first_not_of('.') == std::string::npos) {
    std::string dots;
    for (std::size_t i = 0; i < name.size(); ++i) dots += "%2E";
    return dots;
  }
  return name;
}

}  // namespace tavix
