// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own version history: the history file the firmware catalogue keeps for
// device kind 0, one folder above the firmware folder.
#include <string>

namespace tavix {

// Its sections of the default range; empty when there is no such file.
std::string ProgramHistoryText();

}  // namespace tavix
