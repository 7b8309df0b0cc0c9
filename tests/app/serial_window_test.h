// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The common ground of the window tests over simulated serial cables: the desktop
// searches serial ports only, and a generated firmware folder holds the kinds and
// versions the test names. Base is ::testing::Test or a TestWithParam.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "tests/app/window_test.h"
#include "tests/firmware/firmware_folder.h"

namespace tavix::testing {

// Only keeps a test from hanging when something never happens; no check depends on it.
constexpr int kHangGuardMs = 120000;

template <typename Base = ::testing::Test>
class TSerialWindowTest : public TWindowTest<Base> {
 protected:
  // The firmware folder's kinds, each with the version its files carry.
  explicit TSerialWindowTest(std::vector<fwgen::SKindVersion> firmwareKinds) : firmwareKinds_(std::move(firmwareKinds)) {}

  void SetUp() override {
    TWindowTest<Base>::SetUp();
    TheApp().lan = 0;
    TheApp().usb = 0;
    TheApp().serial = 1;
    fwgen::SFolderOptions options;
    options.kinds = firmwareKinds_;
    firmware.Generate(options);
  }

  // trace receives the cable's events on its own thread (CSimCable::SetTrace).
  sim::CSimCable& AddCable(int comIndex, const sim::CableConfig& config,
                           std::function<void(const std::string&)> trace = {}) {
    cables.push_back(std::make_unique<sim::CSimCable>(config));
    if (trace) cables.back()->SetTrace(std::move(trace));
    std::string error;
    EXPECT_TRUE(cables.back()->Start(&error)) << error;
    MapPort(comIndex, cables.back()->DevicePath());
    return *cables.back();
  }
  sim::CSimCable& AddCable(int comIndex, int kind, unsigned version) {
    return AddCable(comIndex, sim::CableOf(kind, version));
  }
  void MapPort(int comIndex, const std::string& path) {
    ports[comIndex] = path;
    TheApp().SetSerialPorts(CSerialPortTable(ports, {}));
  }

  CFirmwareFolder firmware;
  std::vector<std::unique_ptr<sim::CSimCable>> cables;
  std::map<int, std::string> ports;

 private:
  std::vector<fwgen::SKindVersion> firmwareKinds_;
};

}  // namespace tavix::testing
