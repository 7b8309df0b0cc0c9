// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "Update all" against simulated cables, and the update history it
// leaves behind, as the history dialog shows it.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/device_list_ctrl.h"
#include "app/fleet_update_run.h"
#include "app/main_window.h"
#include "app/text_progress_ctrl.h"
#include "app/update_history_dlg.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "session/update_history.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using testing::kHangGuardMs;

class FleetWindowTest : public testing::TSerialWindowTest<> {
 protected:
  FleetWindowTest() : TSerialWindowTest({{1, 0x114}, {2, 0x112}}) {}
  void SetUp() override {
    TSerialWindowTest::SetUp();
    SetUpdateHistoryPath(historyPath);
  }
  void TearDown() override {
    SetUpdateHistoryPath({});
    TSerialWindowTest::TearDown();
  }

  sim::CSimCable& AddCable(int comIndex, int kind, unsigned version, int loaderNaks = 0) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = version;
    config.faults.loaderNaks = loaderNaks;
    return TSerialWindowTest::AddCable(comIndex, config);
  }

  // Searches, then runs "Update all" to its end; the bar's labels seen meanwhile.
  std::set<std::string> SearchAndUpdateAll(CMainDlg& window) {
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs));
    window.OnUpdateAll();
    std::set<std::string> labels;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          labels.insert(window.ProgressBar().text().toStdString());
          return !window.UpdateRunning();
        },
        kHangGuardMs));
    return labels;
  }

  testing::CTempDir state;
  std::string historyPath = state.File("tavix/history.jsonl");
};

TEST_F(FleetWindowTest, TheMenuOffersUpdateAllAndTheHistory) {
  CMainDlg window;
  QAction* updateAll = window.findChild<QMenuBar*>("menuBar")->findChild<QAction*>("updateAll");
  ASSERT_NE(updateAll, nullptr);
  EXPECT_EQ(updateAll->text(), "Alle aktualisieren");
  QAction* history = window.findChild<QMenu*>("helpMenu")->findChild<QAction*>("updateHistory");
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(history->text(), "Update-Verlauf");
  TheApp().SetLanguageOffset(kLanguageEnglish);
  window.ApplyLanguage();
  EXPECT_EQ(updateAll->text(), "Update all");
  EXPECT_EQ(history->text(), "Update history");

  // With no row to update it says so and starts nothing.
  window.OnUpdateAll();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"no device needs an update"});
  EXPECT_FALSE(window.UpdateRunning());
}

TEST_F(FleetWindowTest, UpdatesTheBlueRowsInTurnAndSumsUpOnce) {
  sim::CSimCable& good = AddCable(0, 2, 0x105);
  sim::CSimCable& failing = AddCable(1, 2, 0x105, 100000);
  sim::CSimCable& current = AddCable(2, 1, 0x114);
  CMainDlg window;
  window.show();
  messages.QueueAnswer(MsgResult::kYes);
  const std::set<std::string> labels = SearchAndUpdateAll(window);

  ASSERT_EQ(messages.Shown().size(), 2u);
  EXPECT_EQ(messages.Shown()[0].text,
            "2 Geräte haben neuere Firmware im Firmware-Ordner und werden aktualisiert, mehrere zugleich, wo sie an "
            "verschiedenen Anschlüssen hängen. Fortfahren?");
  EXPECT_EQ(messages.Shown()[1].text,
            "1 von 2 Geräten aktualisiert, 1 fehlgeschlagen, 0 übersprungen\n\nFehlgeschlagen:\n"
            "  Heron oder Ibis COM2 (1.05 -> 1.12)");
  EXPECT_EQ(good.FirmwareVersion(), 0x112u);
  EXPECT_EQ(failing.FirmwareVersion(), 0x105u);
  EXPECT_EQ(current.Stats().restarts, 0);
  EXPECT_EQ(current.Stats().loaderFrames, 0);
  bool first = false;
  bool second = false;
  for (const std::string& label : labels) {
    first = first || label.find("Gerät 1 von 2: ") != std::string::npos;
    second = second || label.find("Gerät 2 von 2: ") != std::string::npos;
  }
  EXPECT_TRUE(first && second) << "the bar says which device runs";

  // The window is idle again, the rows show what happened.
  CDeviceListCtrl& list = window.DeviceList();
  for (int row = 0; row < list.rowCount(); ++row) EXPECT_FALSE(list.DeviceOfRow(row)->IsBusy());
  EXPECT_EQ(window.busy.load(), 0);
  EXPECT_TRUE(window.findChild<QWidget*>("search")->isEnabled());

  // Both attempts are in the history, and the dialog shows them newest first.
  const UpdateHistoryRead read = ReadUpdateHistory(historyPath);
  ASSERT_EQ(read.entries.size(), 2u);
  std::set<std::string> results;
  for (const UpdateHistoryEntry& e : read.entries) results.insert(e.port + " " + e.result);
  EXPECT_EQ(results, (std::set<std::string>{"COM1 ok", "COM2 failed"}));
  CUpdateHistoryDlg dialog(historyPath, &window);
  ASSERT_EQ(dialog.Table()->rowCount(), 2);
  EXPECT_EQ(dialog.Table()->item(0, 4)->text().toStdString(),
            read.entries[1].port + " (" + read.entries[1].path + ")");
  EXPECT_EQ(dialog.Table()->horizontalHeaderItem(0)->text(), "Zeit (UTC)");
  EXPECT_TRUE(dialog.Note()->text().isEmpty());
}

// Some seconds: one whole update of the simulated cable.
TEST_F(FleetWindowTest, PpiBootOffIsOfferedAgainAfterUpdateAllWithNoRowSelected) {
  sim::CSimCable& cable = AddCable(0, 2, 0x105);
  CMainDlg window;
  window.show();
  messages.QueueAnswer(MsgResult::kYes);
  SearchAndUpdateAll(window);
  EXPECT_EQ(cable.FirmwareVersion(), 0x112u);
  EXPECT_EQ(window.DeviceList().SelectionMark(), -1);
  EXPECT_TRUE(window.findChild<QWidget*>("ppiBootOff")->isEnabled());
  EXPECT_TRUE(window.findChild<QWidget*>("search")->isEnabled());
}

TEST_F(FleetWindowTest, ANoToTheQuestionSendsNothing) {
  sim::CSimCable& blue = AddCable(0, 2, 0x105);
  CMainDlg window;
  messages.QueueAnswer(MsgResult::kNo);
  SearchAndUpdateAll(window);
  EXPECT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(blue.Stats().restarts, 0);
  EXPECT_EQ(blue.FirmwareVersion(), 0x105u);
  EXPECT_FALSE(std::ifstream(historyPath).good());
  CUpdateHistoryDlg dialog(historyPath, &window);
  EXPECT_EQ(dialog.Table()->rowCount(), 0);
  EXPECT_EQ(dialog.Note()->text().toStdString(), "noch keine Updates im Verlauf " + historyPath);
}

}  // namespace
}  // namespace tavix
