// SPDX-License-Identifier: GPL-3.0-or-later
// A cable left in its boot loader over half-written firmware, of which the update
// journal knows nothing (the update ran elsewhere, the journal was lost), has no row:
// the window's Recover picks its port and kind, asks for the power cycle, waits for the
// boot loader with a Cancel that gives up as Ctrl-C does in the terminal, and burns
// from the boot loader. Nothing is sent to the cable before the user's power cycle.
// It takes about 40 s: a burn cut off by the power loss, then the whole burn.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "app/power_cycle_wait_dlg.h"
#include "core/tavix_app.h"
#include "session/journalled_update.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/support/port_holder.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

constexpr int kVersionColumn = 5;
constexpr char kUpdateDone[] = "Aktualisierung erfolgreich ausgeführt";
constexpr char kAsk[] =
    "Bitte das Kabel an COM1 nach OK stromlos machen: ausstecken und wieder einstecken. Es wird 120 s auf seinen "
    "Boot-Lader gewartet.";

class RecoverWindowTest : public testing::TSerialWindowTest<> {
 protected:
  RecoverWindowTest() : TSerialWindowTest({{2, 0x110}}) {}
  void SetUp() override {
    TSerialWindowTest::SetUp();
    SetUpdateJournalFolder(journal_.Path());
  }
  void TearDown() override {
    SetUpdateJournalFolder({});
    TSerialWindowTest::TearDown();
  }

  // The rows' versions after a search in the window.
  std::vector<std::string> Search(CMainDlg& window) {
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, testing::kHangGuardMs));
    std::vector<std::string> versions;
    for (int row = 0; row < window.DeviceList().rowCount(); ++row) {
      versions.push_back(window.DeviceList().item(row, kVersionColumn)->text().toStdString());
    }
    return versions;
  }

  // An update whose cable loses its power in the middle of the flash: the boot loader
  // then waits over the unfinished firmware. The journal's entry is lost afterwards.
  void LeaveInItsBootLoaderUnknownToTheJournal(sim::CSimCable& cable) {
    sim::FaultPlan powerLoss;
    powerLoss.powerLossAtBlock = 200;
    cable.ArmFaultsOn(sim::DeviceModeId::BootLoaderHeld, powerLoss);
    CMainDlg window;
    ASSERT_EQ(Search(window), std::vector<std::string>{"1.05"});
    window.DeviceList().selectRow(0);
    window.OnUpdate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.UpdateRunning(); }, testing::kHangGuardMs));
    ASSERT_FALSE(cable.FirmwareWhole());
    for (const auto& entry : std::filesystem::directory_iterator(journal_.Path())) std::filesystem::remove_all(entry);
    messages.Clear();
  }

  // Recover with COM1 and the kind list's entry chosen (0: as reported).
  void Recover(CMainDlg& window, int kindEntry) {
    testing::WhenModal("tavix::CPortChooserDlg", [kindEntry](QWidget* dialog) {
      dialog->findChild<QComboBox*>("ports")->setCurrentIndex(1);
      dialog->findChild<QComboBox*>("kinds")->setCurrentIndex(kindEntry);
      QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    window.OnRecover();
  }

  static CPowerCycleWaitDlg* WaitShown(CMainDlg& window) {
    CPowerCycleWaitDlg* wait = window.findChild<CPowerCycleWaitDlg*>();
    return wait != nullptr && wait->isVisible() ? wait : nullptr;
  }

 private:
  testing::CTempDir journal_;
};

TEST_F(RecoverWindowTest, RecoverBringsBackACableTheJournalDoesNotKnow) {
  sim::CSimCable& cable = AddCable(0, 2, 0x105);
  LeaveInItsBootLoaderUnknownToTheJournal(cable);
  const int loaderFrames = cable.Stats().loaderFrames;
  const sim::DeviceModeId leftMode = cable.Mode();
  auto untouched = [&] { return cable.Stats().loaderFrames == loaderFrames && cable.Mode() == leftMode; };

  CMainDlg window;
  EXPECT_EQ(Search(window), std::vector<std::string>{}) << "a silent port the journal does not know has no row";

  // Without a kind the silent port cannot be recovered.
  Recover(window, 0);
  EXPECT_TRUE(untouched());
  EXPECT_EQ(messages.Texts(),
            std::vector<std::string>{"Das Update-Journal kennt das Gerät an COM1 nicht: bitte seine Art wählen"});
  EXPECT_FALSE(window.UpdateRunning());

  // Cancel on the question.
  messages.Clear();
  messages.QueueAnswer(MsgResult::kCancel);
  Recover(window, 2);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{kAsk});
  EXPECT_FALSE(window.UpdateRunning());
  EXPECT_TRUE(untouched());

  // OK, then Cancel while the boot loader is waited for.
  messages.Clear();
  messages.QueueAnswer(MsgResult::kOk);
  Recover(window, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return WaitShown(window) != nullptr; }, testing::kHangGuardMs));
  QTest::mouseClick(WaitShown(window)->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.UpdateRunning(); }, testing::kHangGuardMs));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kAsk, "Wiederherstellung abgebrochen; nichts wurde geschrieben"}));
  EXPECT_TRUE(untouched());

  // OK, and the power cycle once the wait is shown and the window listens: what came
  // before is not the greeting.
  messages.Clear();
  messages.QueueAnswer(MsgResult::kOk);
  Recover(window, 2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return WaitShown(window) != nullptr && testing::PortHeldBy(cable.DevicePath(), ::getpid()); },
      testing::kHangGuardMs));
  cable.PowerCycle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.UpdateRunning(); }, testing::kHangGuardMs));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kAsk, kUpdateDone}));
  EXPECT_EQ(WaitShown(window), nullptr) << "the wait ends when the boot loader greets";
  EXPECT_EQ(Search(window), std::vector<std::string>{"1.10"});
  EXPECT_EQ(cable.FirmwareVersion(), 0x110u);
}

}  // namespace
}  // namespace tavix
