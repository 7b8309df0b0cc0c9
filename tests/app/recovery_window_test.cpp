// SPDX-License-Identifier: GPL-3.0-or-later
// A cable left in a loader by a failed update is listed by a fresh window's search in
// a row of its own, from the update journal, and Update on that row goes on from the
// phase the journal holds: every fault the simulated cable can put into a burn that
// the journal brings back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTest>
#include <map>
#include <memory>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "core/tavix_app.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/support/loader_faults.h"
#include "tests/support/port_holder.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "session/journalled_update.h"

namespace tavix {
namespace {

enum Column { kPicture = 0, kKind, kName, kAccess, kSerial, kVersion, kGap, kAvailable };

// Only keeps a test from hanging when something never happens.
constexpr int kHangGuardMs = 120000;
constexpr char kUpdateDone[] = "Aktualisierung erfolgreich ausgeführt";

struct SVersions {
  unsigned old;
  const char* oldText;
  const char* newText;
};

SVersions VersionsOf(int kind) { return kind == 1 ? SVersions{0x205, "2.05", "2.06"} : SVersions{0x105, "1.05", "1.10"}; }

class RecoveryWindowTest : public testing::TSerialWindowTest<::testing::TestWithParam<testing::SLoaderFault>> {
 protected:
  RecoveryWindowTest() : TSerialWindowTest({{1, 0x206}, {2, 0x110}}) {}
  void SetUp() override {
    TSerialWindowTest::SetUp();
    SetUpdateJournalFolder(journal_.Path());
  }
  void TearDown() override {
    SetUpdateJournalFolder({});
    TSerialWindowTest::TearDown();
  }

  // A fresh window's search: the one row's version text, or "" when nothing is found.
  std::string SearchInFreshWindow() {
    CMainDlg window;
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs));
    CDeviceListCtrl& list = window.DeviceList();
    if (list.rowCount() == 0) return {};
    EXPECT_EQ(list.rowCount(), 1);
    return list.item(0, kVersion)->text().toStdString();
  }

  // Searches in a fresh window and updates its one row; the message shown at the end.
  // arm runs once while the update runs.
  std::vector<std::string> UpdateInFreshWindow(const std::function<bool()>& armWhen = {},
                                               const std::function<void()>& arm = {}) {
    messages.Clear();
    CMainDlg window;
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs));
    CDeviceListCtrl& list = window.DeviceList();
    EXPECT_EQ(list.rowCount(), 1);
    if (list.rowCount() != 1) return {};
    list.selectRow(0);
    window.OnUpdate();
    if (arm) {
      EXPECT_TRUE(QTest::qWaitFor(armWhen, kHangGuardMs));
      arm();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.UpdateRunning(); }, kHangGuardMs));
    return messages.Texts();
  }

 private:
  testing::CTempDir journal_;
};

TEST_P(RecoveryWindowTest, AFreshWindowListsTheCableInItsLoaderAndUpdateBringsItBack) {
  const testing::SLoaderFault& fault = GetParam();
  const SVersions versions = VersionsOf(fault.kind);
  sim::CSimCable& cable = AddCable(0, fault.kind, versions.old);

  // The cable puts its faults in itself as it enters the program they are meant for: the
  // boot loader it holds is left again after a few frames, sooner than a busy machine
  // gives the window's thread a look.
  cable.ArmFaultsOn(fault.armWhen, fault.plan);
  const std::vector<std::string> first = UpdateInFreshWindow();
  if (!fault.firstUpdateFails) {
    EXPECT_EQ(first, std::vector<std::string>{kUpdateDone});
  } else {
    EXPECT_TRUE(first.empty()) << "a failed update shows nothing";
    if (fault.back == testing::BringBack::kPowerCycle) {
      EXPECT_EQ(SearchInFreshWindow(), "im Lader");
      // Going on from the journal's phase finds the cable elsewhere: nothing is written,
      // and the next Update asks for the power cycle.
      EXPECT_TRUE(UpdateInFreshWindow().empty());
      messages.QueueAnswer(MsgResult::kOk);
      // The power cycle once the window listens: what came before is not its greeting.
      const std::vector<std::string> shown = UpdateInFreshWindow(
          [&] { return !messages.Texts().empty() && testing::PortHeldBy(cable.DevicePath(), ::getpid()); },
          [&] { cable.PowerCycle(); });
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_NE(shown[0].find("ausstecken und wieder einstecken"), std::string::npos) << shown[0];
      EXPECT_EQ(shown[1], kUpdateDone);
      EXPECT_EQ(SearchInFreshWindow(), versions.newText);
      return;
    }
    if (fault.back == testing::BringBack::kRunsAgain) {
      // Listed from the journal until the power cycle brings up the untouched firmware.
      EXPECT_EQ(SearchInFreshWindow(), "im Lader");
      cable.PowerCycle();
      ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::Firmware, std::chrono::milliseconds(kHangGuardMs)));
      EXPECT_EQ(SearchInFreshWindow(), versions.oldText);
    } else {
      const sim::DeviceModeId leftMode = cable.Mode();
      EXPECT_EQ(SearchInFreshWindow(), "im Lader");
      EXPECT_EQ(cable.Mode(), leftMode) << "the search sent nothing a loader takes";
    }
    EXPECT_EQ(UpdateInFreshWindow(), std::vector<std::string>{kUpdateDone});
  }
  EXPECT_EQ(SearchInFreshWindow(), versions.newText);
  EXPECT_EQ(cable.Mode(), sim::DeviceModeId::Firmware);
}

// The faults a window can meet: the program runs on (a kill is the terminal tests'
// part).
std::vector<testing::SLoaderFault> WindowFaults() {
  std::vector<testing::SLoaderFault> faults;
  for (const testing::SLoaderFault& f : testing::LoaderFaults()) {
    if (f.killAfterBlocks == 0) faults.push_back(f);
  }
  return faults;
}

INSTANTIATE_TEST_SUITE_P(EveryBurnFault, RecoveryWindowTest, ::testing::ValuesIn(WindowFaults()),
                         testing::SFaultName());

}  // namespace
}  // namespace tavix
