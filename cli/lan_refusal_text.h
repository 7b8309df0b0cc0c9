// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why `lan set` refuses the addresses it was given, in one line: the address, what is
// wrong with it and, for a value the adapter keeps, which option changes it.
#include <string>

#include "cli/arguments.h"
#include "lan/lan_address_rules.h"

namespace tavix::cli {

std::string LanRefusalText(const LanAddressProblem& problem, const CliOptions& given);

}  // namespace tavix::cli
