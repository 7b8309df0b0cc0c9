// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text from outside (a port, a serial number a device reports) made into one file
// name: letters, digits, '.', '_' and '-' stay, every other byte becomes %XX. So no
// text can name a path elsewhere, and no two texts share a name.
#include <string>
#include <string_view>

namespace tavix {

std::string SafeFileName(std::string_view text);

}  // namespace tavix
