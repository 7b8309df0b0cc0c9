// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of tavix-sim-lan.
#include <string>
#include <vector>

#include "sim/lan/lan_adapter_config.h"

namespace tavix::sim {

struct LanCommandLine {
  bool ok = false;
  bool help = false;
  bool trace = false;
  std::string error;
  LanAdapterConfig config;
};

// `args` without the program name.
LanCommandLine ParseLanCommandLine(const std::vector<std::string>& args);

bool ParseAddress(const std::string& text, lan_wire::Address* address);
// "02:00:00:01:02:03"; dashes between the bytes are taken as well.
bool ParseHardwareAddress(const std::string& text, lan_wire::HardwareAddress* address);

std::string LanUsageText();

}  // namespace tavix::sim
