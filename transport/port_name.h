// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The short name of a device's port in records and lines a user reads back later:
// "COM3", "USB", "IP:198.18.0.2"; the same in every language.
#include <string>

#include "transport/port_info.h"

namespace tavix {

std::string ShortPortName(const CPortInfo& port);

}  // namespace tavix
