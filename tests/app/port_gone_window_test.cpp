// SPDX-License-Identifier: GPL-3.0-or-later
// A port that goes away during an update (the far end of its pseudo-terminal closed
// while the flash is written, as a pulled adapter hangs up) ends the update at once,
// and the window's row says so in the user's language.
#include <gtest/gtest.h>

#include <QTest>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"

namespace tavix {
namespace {

constexpr int kVersionColumn = 5;

class PortGoneWindowTest : public testing::TSerialWindowTest<> {
 protected:
  PortGoneWindowTest() : TSerialWindowTest({{2, 0x110}}) {}
};

TEST_F(PortGoneWindowTest, TheRowOfACableWhosePortWentAwayDuringItsUpdateSaysSo) {
  sim::CSimCable& cable = AddCable(0, 2, 0x105);
  CMainDlg window;
  window.OnSearch();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, testing::kHangGuardMs));
  CDeviceListCtrl& list = window.DeviceList();
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.item(0, kVersionColumn)->text(), "1.05");
  list.selectRow(0);
  window.OnUpdate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cable.Burn().blocksProgrammed >= 1; }, testing::kHangGuardMs));
  cable.Stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.UpdateRunning(); }, testing::kHangGuardMs));

  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.item(0, kVersionColumn)->text().toStdString(), "der Anschluss ist verschwunden");
  EXPECT_TRUE(messages.Texts().empty()) << "a failed update shows no message";
  // The row filled again in the other language (a language change rebuilds the list
  // without its rows).
  TheApp().SetLanguageOffset(kLanguageEnglish);
  list.RefreshRow(0);
  EXPECT_EQ(list.item(0, kVersionColumn)->text().toStdString(), "the port is gone");
}

}  // namespace
}  // namespace tavix
