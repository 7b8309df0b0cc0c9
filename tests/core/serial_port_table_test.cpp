// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/serial_port_table.h"
#include "core/settings_file.h"

namespace tavix {
namespace {

// Builds port tables from settings text and a list of system devices and checks which COM index
// each path gets. Settings entries keep their numbers, and system devices then fill the free ones
// in order. The last test asks the machine it runs on, so it also passes where no serial device
// exists.
TEST(SerialPortTable, SettingsFirstThenSystemDevicesOnFreeNumbers) {
  CSettingsFile settings;
  // COM numbers count from 1 and indexes from 0, so COM2 is index 1; com300 yields no entry.
  settings.SetText("[SerialPorts]\nCOM2=/dev/pts/7\nCOM4=/dev/ttyUSB0\ncom300=/dev/x\n");
  CSerialPortTable table =
      CSerialPortTable::FromSettings(settings, {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyACM0"});
  EXPECT_EQ(table.DevicePath(0), "/dev/ttyS0");
  EXPECT_EQ(table.DevicePath(1), "/dev/pts/7");
  EXPECT_EQ(table.DevicePath(2), "/dev/ttyACM0");  // ttyUSB0 already has COM4
  EXPECT_EQ(table.DevicePath(3), "/dev/ttyUSB0");
  EXPECT_EQ(table.DevicePath(4), "");
  EXPECT_EQ(table.DevicePath(-1), "");
  EXPECT_EQ(table.ComIndexOf("/dev/pts/7"), 1);
  EXPECT_EQ(table.ComIndexOf("/dev/none"), -1);
  EXPECT_EQ(table.Entries().size(), 4u);
}

TEST(SerialPortTable, NeverMoreThan256Ports) {
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("/dev/ttyUSB" + std::to_string(i));
  CSerialPortTable table({}, many);
  EXPECT_EQ(table.Entries().size(), 256u);
  EXPECT_EQ(table.DevicePath(255), "/dev/ttyUSB255");
}

TEST(SerialPortTable, SystemDevicesAreRealDevicePaths) {
  for (const std::string& path : SystemSerialDevices()) {
    EXPECT_EQ(path.rfind("/dev/", 0), 0u) << path;
    EXPECT_EQ(path.find("/dev/pts"), std::string::npos) << path;
  }
}

}  // namespace
}  // namespace tavix
