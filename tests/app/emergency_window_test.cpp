// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and an adapter in the emergency state, in a namespace lab: the
// listener of the window's start adds the "Emergency-Loader" row once and enables the
// button, the command brings the adapter back, and closing the window ends every
// listener at once.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <chrono>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "firmware/firmware_folder.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "lan/lan_discovery.h"
#include "session/emergency_command.h"
#include "sim/fwgen/fwgen.h"
#include "tests/app/qt_environment.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

// Checks what the main window's emergency listeners do to the device list and the button, first
// with a simulated LAN adapter in a network namespace of its own, then with the window alone. The
// fixture supplies firmware for the adapter's kind, records message boxes and leaves LAN as the
// one search switched on. Results arrive through the event loop, so the tests wait with qWaitFor
// before they count rows or listeners. Child looks widgets up by object name.
template <typename T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

int EmergencyRows(CMainDlg& window) {
  int rows = 0;
  for (int row = 0; row < window.DeviceList().rowCount(); ++row) {
    const CDevice* device = window.DeviceList().DeviceOfRow(row);
    // A row counts only if name, kind and access text all match, so an ordinary device of the same
    // name is left out.
    if (device && device->GetName() == kEmergencyRowName && device->GetKind() == kKindUnknown &&
        device->GetAccessText() == LoadText(text_ids::kAccessUnknown)) {
      ++rows;
    }
  }
  return rows;
}

class EmergencyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&messages);
    fwgen::SFolderOptions options;
    options.outDir = dir.File("BS");
    options.kinds = {{6, 0x172}};
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    SetFirmwareDirectory(options.outDir);
    TheApp().serial = 0;
    TheApp().usb = 0;
    TheApp().lan = 1;
  }
  void TearDown() override {
    // The directory setting is not tied to the fixture's temporary folder, so it is cleared for
    // the next test.
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }
  testing::CMessageRecorder messages;
  testing::CTempDir dir;
};

TEST_F(EmergencyWindowTest, TheListenerFindsTheAdapterAndTheCommandBringsItBack) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    sim::LanAdapterConfig config;
    config.kind = 6;
    config.emergency = sim::EmergencyCondition::kErased;
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
    ASSERT_TRUE(adapter);
    CMainDlg window;
    window.show();
    auto* button = Child<QPushButton>(&window, "emergencyLoader");
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled() && EmergencyRows(window) > 0; }, 30000));
    // Leaves time for a wrong second row to turn up before the count.
    QTest::qWait(200);
    EXPECT_EQ(EmergencyRows(window), 1);

    // A search of the LAN starts another listener; the row stays single.
    QTest::mouseClick(Child<QPushButton>(&window, "search"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, 60000));
    // Once no listener is left, none can add a row after the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.EmergencyListenersListening() == 0; }, 30000));
    EXPECT_EQ(EmergencyRows(window), 1);

    // Queued before the click, since the command has finished when mouseClick returns.
    messages.QueueAnswer(MsgResult::kNo);  // "Run main program?" No: the whole transfer
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isEnabled()) << "disabled after success";
    // back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), LoadText(text_ids::kEmergencySucceeded));
    EXPECT_FALSE(adapter->Emergency().InEmergency());
  });
}

TEST_F(EmergencyWindowTest, ClosingTheWindowEndsItsListenersAtOnce) {
  testing::RunInPrivateNetns([&] {
    auto window = std::make_unique<CMainDlg>();
    window->show();
    // No adapter answers in this namespace, so the listener is still waiting when the window
    // closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->EmergencyListenersListening() == 1; }, 5000));
    const auto before = std::chrono::steady_clock::now();
    window->reject();
    // reject() has to end the listener itself; the window is destroyed only on the next line.
    EXPECT_EQ(window->EmergencyListenersListening(), 0);
    window.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10))
        << "no listener sat out its 10 s receive";
  });
}

}  // namespace
}  // namespace tavix
