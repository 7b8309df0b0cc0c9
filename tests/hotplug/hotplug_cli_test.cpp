// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal program looks at the machine's serial devices afresh each time: a port
// plugged in since its last run is listed by `ports` and found by `search`, and one
// pulled out is gone from both, its COM number going to the next port in the table.
#include <gtest/gtest.h>

#include <memory>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/hotplug/private_devices.h"

namespace tavix::testing {
namespace {

// "COMn path state" of each entry of `ports`, and "path version" of each device a
// search finds.
struct SSeen {
  std::vector<std::string> ports;
  std::vector<std::string> found;
};

SSeen Look(const CCliRig& rig) {
  SSeen seen;
  const CliResult ports = RunCli(rig.Args({"--json", "ports"}));
  EXPECT_EQ(ports.exitCode, 0) << ports.err;
  const std::optional<Json> table = ParseJson(ports.out);
  EXPECT_TRUE(table.has_value()) << ports.out;
  if (table) {
    for (const Json& port : *table) {
      seen.ports.push_back(port.value("port", "") + " " + port.value("path", "") + " " + port.value("state", ""));
    }
  }
  const CliResult search = RunCli(rig.Args({"--json", "search"}));
  const std::optional<Json> devices = ParseJson(search.out);
  EXPECT_TRUE(devices.has_value()) << search.out << search.err;
  if (devices) {
    for (const Json& device : *devices) seen.found.push_back(device.value("path", "") + " " + device.value("version", ""));
  }
  std::sort(seen.found.begin(), seen.found.end());
  return seen;
}

using Lines = std::vector<std::string>;

TEST(HotplugCli, EachRunSeesThePortsPluggedInNow) {
  ASSERT_EQ(PrivateDeviceTreeProblem(), "");
  CCliRig rig;
  SSeen seen = Look(rig);
  EXPECT_EQ(seen.ports, Lines{});
  EXPECT_EQ(seen.found, Lines{});

  sim::CSimCable& usb = rig.AddCable(sim::CableOf(2, 0x105));
  std::string error;
  ASSERT_TRUE(PlugInPort("ttyUSB0", usb.DevicePath(), &error)) << error;
  seen = Look(rig);
  EXPECT_EQ(seen.ports, Lines{"COM1 /dev/ttyUSB0 free"});
  EXPECT_EQ(seen.found, Lines{"/dev/ttyUSB0 1.05"});

  sim::CSimCable& acm = rig.AddCable(sim::CableOf(1, 0x205));
  ASSERT_TRUE(PlugInPort("ttyACM0", acm.DevicePath(), &error)) << error;
  seen = Look(rig);
  EXPECT_EQ(seen.ports, (Lines{"COM1 /dev/ttyUSB0 free", "COM2 /dev/ttyACM0 free"}));
  EXPECT_EQ(seen.found, (Lines{"/dev/ttyACM0 2.05", "/dev/ttyUSB0 1.05"}));

  PullOutPort("ttyUSB0");
  usb.Stop();
  seen = Look(rig);
  EXPECT_EQ(seen.ports, Lines{"COM1 /dev/ttyACM0 free"});
  EXPECT_EQ(seen.found, Lines{"/dev/ttyACM0 2.05"});
  PullOutPort("ttyACM0");
}

}  // namespace
}  // namespace tavix::testing
