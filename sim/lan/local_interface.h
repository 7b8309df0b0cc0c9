// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The network interface a simulated adapter stands for: by default the first one of
// its namespace that is up, not loopback and has an IPv4 address.
#include <optional>
#include <string>

#include "sim/lan/adapter_layout.h"

namespace tavix::sim {

struct LocalInterface {
  std::string name;
  lan_wire::Address address{};
  lan_wire::Address mask{};
  lan_wire::HardwareAddress hardwareAddress{};
};

// The interface called `name`, or the first suitable one when name is empty.
std::optional<LocalInterface> FindLocalInterface(const std::string& name);

}  // namespace tavix::sim
