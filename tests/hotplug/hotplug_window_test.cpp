// SPDX-License-Identifier: GPL-3.0-or-later
// A serial adapter plugged in after the window opened is found by its next search, and
// one pulled out is no longer listed: the ports come and go in the program's own
// /sys/class/tty and /dev, as the kernel shows them.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <memory>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "core/tavix_app.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/window_test.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/hotplug/private_devices.h"

namespace tavix {
namespace {

enum Column { kPicture = 0, kKind, kName, kAccess, kSerial, kVersion };

// Only keeps a test from hanging when something never happens.
constexpr int kHangGuardMs = 120000;

class HotplugWindowTest : public testing::TWindowTest<> {
 protected:
  void SetUp() override {
    TWindowTest::SetUp();
    ASSERT_EQ(testing::PrivateDeviceTreeProblem(), "");
    TheApp().lan = 0;
    TheApp().usb = 0;
    TheApp().serial = 1;
    fwgen::SFolderOptions options;
    options.kinds = {{1, 0x206}, {2, 0x110}};
    firmware.Generate(options);
    // The table as the program builds it at its start: the settings' ports (none
    // here), then the system's.
    TheApp().RebuildSerialPorts();
  }
  void TearDown() override {
    for (const std::string& name : plugged_) testing::PullOutPort(name);
    TWindowTest::TearDown();
  }

  sim::CSimCable& PlugIn(const std::string& name, int kind, unsigned version) {
    cables_.push_back(std::make_unique<sim::CSimCable>(sim::CableOf(kind, version)));
    std::string error;
    EXPECT_TRUE(cables_.back()->Start(&error)) << error;
    EXPECT_TRUE(testing::PlugInPort(name, cables_.back()->DevicePath(), &error)) << error;
    plugged_.push_back(name);
    return *cables_.back();
  }

  // The rows of a search in the window: access and version of each, top to bottom.
  std::vector<std::pair<std::string, std::string>> Search(CMainDlg& window) {
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs));
    std::vector<std::pair<std::string, std::string>> rows;
    CDeviceListCtrl& list = window.DeviceList();
    for (int row = 0; row < list.rowCount(); ++row) {
      rows.emplace_back(list.item(row, kAccess)->text().toStdString(), list.item(row, kVersion)->text().toStdString());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  testing::CFirmwareFolder firmware;

 private:
  std::vector<std::unique_ptr<sim::CSimCable>> cables_;
  std::vector<std::string> plugged_;
};

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST_F(HotplugWindowTest, TheNextSearchFindsAPortPluggedInAndForgetsOnePulledOut) {
  CMainDlg window;
  EXPECT_EQ(Search(window), Rows{});

  sim::CSimCable& first = PlugIn("ttyUSB0", 2, 0x105);
  EXPECT_EQ(Search(window), (Rows{{"COM1 19200 Baud", "1.05"}}));

  // A second adapter of another family: ttyUSB before ttyACM in the table.
  PlugIn("ttyACM0", 1, 0x205);
  EXPECT_EQ(Search(window), (Rows{{"COM1 19200 Baud", "1.05"}, {"COM2 19200 Baud", "2.05"}}));

  // Pulled out: its node and class entry go, and its line hangs up.
  testing::PullOutPort("ttyUSB0");
  first.Stop();
  EXPECT_EQ(Search(window), (Rows{{"COM1 19200 Baud", "2.05"}}));
}

}  // namespace
}  // namespace tavix
