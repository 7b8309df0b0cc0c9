// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/cable_profile.h"

namespace tavix::sim {
namespace {

// The kind-1 cable greets with "SS" and the others with 'h', each with six characters
// in all, which is what the program reads and throws away after a restart.
constexpr CableProfile kProfiles[] = {
    {1, "Finch", 0xFF, false, "SSBOOT", ModemType::None},
    {2, "Heron", 0xFF, true, "hBOOT2", ModemType::None},
    {3, "Osprey", 0xFE, true, "hBOOT3", ModemType::Analog},
    {4, "Merlin", 0xEF, true, "hBOOT4", ModemType::Gsm},
    // The LAN adapters' command processors (sim/lan), not cables of their own.
    {5, "Plover", 0xF7, true, "hBOOT5", ModemType::None},
    {6, "Egret", 0xFB, true, "hBOOT6", ModemType::None},
    {7, "Wren", 0xDF, true, "hBOOT7", ModemType::None},
    {8, "Kestrel", 0xBF, true, "hBOOT8", ModemType::None},
};

}  // namespace

std::optional<CableProfile> ProfileOfKind(int kind) {
  for (const CableProfile& profile : kProfiles) {
    if (profile.kind == kind) return profile;
  }
  return std::nullopt;
}

}  // namespace tavix::sim
