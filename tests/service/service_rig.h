// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated cable on COM1, a device of its kind on that port, and a recorder for
// the messages the commands show.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <cstdint>
#include <memory>

#include "cable/device.h"
#include "sim/sim_cable.h"
#include "tests/support/recorders.h"

namespace tavix::testing {

class ServiceRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the cable and gives it COM1; the device stands for it as a search found it.
  // trace receives the cable's events on its own thread (CSimCable::SetTrace).
  sim::CSimCable& StartCable(sim::CableConfig config, std::function<void(const std::string&)> trace = {});
  CDevice& Device() { return *device_; }
  // A device of the kind reached over the LAN at the address.
  static std::unique_ptr<CDevice> LanDevice(int kind, std::array<std::uint8_t, 4> ip);

  CMessageRecorder messages;
  std::unique_ptr<sim::CSimCable> cable;

 private:
  std::unique_ptr<CDevice> device_;
};

}  // namespace tavix::testing
