// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three ways a device's firmware is replaced. The number is also the highest
// section level a burn of the mode writes, and what the update history records.
namespace tavix {

enum UpdateMode : int {
  kUpdatePlain = 3,            // the firmware; configuration and boot loader kept
  kUpdateFactoryDefaults = 4,  // the firmware with the factory configuration
  kUpdateBootstrap = 5,        // everything, the boot loader too (password protected)
};

}  // namespace tavix
