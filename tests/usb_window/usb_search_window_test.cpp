// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's USB box: a search with it ticked lists the USB cable (one of the
// simulator's cable models on USB) beside a serial cable; without it the USB cable is
// left alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <set>
#include <string>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "core/tavix_app.h"
#include "sim/sim_cable.h"
#include "sim/usb/usb_sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/support/recorders.h"

namespace tavix {
namespace {

// Only keeps a test from hanging when something never happens; no check depends on it.
constexpr int kHangGuardMs = 120000;

class UsbSearchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&messages_);
    TheApp().lan = 0;
    testing::ForgetModalActions();
    fwgen::SFolderOptions options;
    options.kinds = {{1, 0x114}, {2, 0x112}};
    firmware_.Generate(options);
    std::string error;
    ASSERT_TRUE(serial_.Start(&error)) << error;
    ASSERT_TRUE(usb_.Start(&error)) << error;
    TheApp().SetSerialPorts(CSerialPortTable({{0, serial_.DevicePath()}}, {}));
  }
  void TearDown() override { TheApp().ResetForTests(); }

  // The access texts of the rows after one search with the boxes as given.
  std::multiset<std::string> SearchWith(bool serial, bool usb) {
    CMainDlg window;
    window.show();
    window.findChild<QCheckBox*>("serial")->setChecked(serial);
    window.findChild<QCheckBox*>("usb")->setChecked(usb);
    window.findChild<QCheckBox*>("lan")->setChecked(false);
    window.OnExit();  // reads the boxes into the search flags; the dialog is not shown
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs));
    std::multiset<std::string> access;
    CDeviceListCtrl& list = *window.findChild<CDeviceListCtrl*>();
    for (int row = 0; row < list.rowCount(); ++row) {
      const CDevice* device = list.DeviceOfRow(row);
      if (device) access.insert(device->Record().port.GetAccessText());
    }
    return access;
  }

  testing::CMessageRecorder messages_;
  testing::CFirmwareFolder firmware_;
  sim::CSimCable serial_{sim::CableOf(1, 0x114)};
  sim::CUsbSimCable usb_{sim::CableOf(2, 0x105)};
};

TEST_F(UsbSearchWindowTest, TheUsbBoxSearchesTheUsbCable) {
  EXPECT_EQ(SearchWith(true, true), (std::multiset<std::string>{"COM1 19200 Baud", "USB"}));
  EXPECT_GT(usb_.Server().Stats().claims, 0);
  const int claims = usb_.Server().Stats().claims;
  EXPECT_EQ(SearchWith(true, false), (std::multiset<std::string>{"COM1 19200 Baud"}));
  EXPECT_EQ(usb_.Server().Stats().claims, claims) << "the USB cable was left alone";
  EXPECT_EQ(SearchWith(false, true), (std::multiset<std::string>{"USB"}));
  EXPECT_TRUE(messages_.Shown().empty());
}

}  // namespace
}  // namespace tavix
