// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portix_guard.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/command_line.h"

namespace tavix {

int CPortixGuard::DecodeMode(std::string_view value) {
  std::vector<std::uint8_t> bytes;
  // Takes two letters per byte, and an odd last letter is ignored. Letters 24 to 31 hold the
  // number, so "CAAAAAAA" there gives 2, which means USB.
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    auto nibble = [](char c) { return static_cast<std::uint8_t>((c - 'A') & 0x0F); };
    bytes.push_back(static_cast<std::uint8_t>(nibble(value[i]) | (nibble(value[i + 1]) << 4)));
  }
  // A value too short to hold the field says nothing about the interface.
  if (bytes.size() < 16) return kNotRunning;
  std::uint32_t v = bytes[12] | (bytes[13] << 8) | (bytes[14] << 16) | (static_cast<std::uint32_t>(bytes[15]) << 24);
  switch (v) {
    case 0: case 1: case 3: case 4: case 5: return kOtherInterface;
    case 2: return kHoldsUsb;
    default: return kNotRunning;
  }
}

int CPortixGuard::DecodeComIndex(const std::optional<std::string>& portName) {
  if (!portName) return -1;
  // Text that does not start with a number counts as 0 and so also gives -1.
  return std::atoi(portName->c_str()) - 1;
}

void CPortixGuard::Refresh(const CCommandLine& commandLine, IPortixProbe& probe) {
  // The -PORTIX option switches the check off before the probe is asked anything.
  if (commandLine.HasOption("-PORTIX") || !probe.PortixIsRunning()) {
    mode_ = kNotRunning;
    comIndex_ = -1;
    return;
  }
  auto defaults = probe.DefaultsValue();
  mode_ = (defaults && !defaults->empty()) ? DecodeMode(*defaults) : kNotRunning;
  comIndex_ = DecodeComIndex(probe.PortName());
}

}  // namespace tavix
