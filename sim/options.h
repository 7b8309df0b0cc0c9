// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of tavix-sim.
#include <string>
#include <vector>

#include "sim/sim_cable.h"

namespace tavix::sim {

struct SimulatorOptions {
  std::vector<CableConfig> cables;
  std::vector<CableConfig> usbCables;  // at most one: a program serves one USB cable
  std::string linkDir;  // empty: no links
  int comBase = 1;      // COM number of the first cable in the printed settings
  bool trace = false;
};

struct ParsedCommandLine {
  bool ok = false;
  bool help = false;
  std::string error;
  SimulatorOptions options;
};

// `args` without the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// One cable from its spec, for example "kind=2,version=1.05,nak=2".
bool ParseCableSpec(const std::string& spec, CableConfig* config, std::string* error);

// "1.05" -> 0x105. False unless the text is digit, point, digit, digit.
bool ParseVersion(const std::string& text, unsigned* version);

// Turns \xNN escapes into bytes (and \\ into one backslash).
bool Unescape(const std::string& text, std::string* bytes);

std::string UsageText();

}  // namespace tavix::sim
