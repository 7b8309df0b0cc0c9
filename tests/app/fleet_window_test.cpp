// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "Update all" against simulated cables, and the update history it
// leaves behind, as the history dialog shows it.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "app/device_list_ctrl.h"
#include "app/fleet_update_run.h"
#include "app/main_window.h"
#include "app/text_progress_ctrl.h"
#include "app/update_history_dlg.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "session/update_history.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "transport/port_name.h"

namespace tavix {
namespace {

using testing::kHangGuardMs;

// The base gets the firmware on offer by kind: 0x114 for kind 1 and 0x112 for kind 2. A kind 2
// cable at 0x105 is therefore due for an update from 1.05 to 1.12, while a kind 1 cable at 0x114
// is current.
class FleetWindowTest : public testing::TSerialWindowTest<> {
 protected:
  FleetWindowTest() : TSerialWindowTest({{1, 0x114}, {2, 0x112}}) {}
  void SetUp() override {
    TSerialWindowTest::SetUp();
    // Sends the history of the run to the temporary folder, so a test finds its own entries alone.
    SetUpdateHistoryPath(historyPath);
  }
  void TearDown() override {
    SetUpdateHistoryPath({});
    TSerialWindowTest::TearDown();
  }

  // comIndex counts from 0, so index 1 appears as COM2. A large loaderNaks makes the update fail;
  // 0 leaves the loader without that fault.
  sim::CSimCable& AddCable(int comIndex, int kind, unsigned version, int loaderNaks = 0) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = version;
    config.faults.loaderNaks = loaderNaks;
    return TSerialWindowTest::AddCable(comIndex, config);
  }

  // Searches, then runs "Update all" to its end; the bar's labels seen meanwhile.
  std::set<std::string> SearchAndUpdateAll(CMainDlg& window) {
    // OnUpdateAll works on the rows that the search leaves, so the search has to end first. Its
    // question takes an answer that the caller queued beforehand.
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs));
    window.OnUpdateAll();
    std::set<std::string> labels;
    // The condition of the wait also samples the bar: it runs again and again while events are
    // handled, and the set keeps one copy of a label. A label shown between two samples can be
    // missed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          labels.insert(window.ProgressBar().text().toStdString());
          return !window.UpdateRunning();
        },
        kHangGuardMs));
    return labels;
  }

  // Declared before historyPath, whose initializer calls state.File; members are built in the
  // order of their declaration.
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
  // The new language reaches the menu with this call. The actions looked up above must survive it,
  // as their texts are read through the same pointers.
  window.ApplyLanguage();
  EXPECT_EQ(updateAll->text(), "Update all");
  EXPECT_EQ(history->text(), "Update history");

  // With no row to update it says so and starts nothing.
  window.OnUpdateAll();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"no device needs an update"});
  EXPECT_FALSE(window.UpdateRunning());
}

// What the window showed while "Update all" ran, sampled on the window's thread each
// time it handled its events.
struct SRunSeen {
  // Per device: every line its row's bar showed and the largest share done before its end.
  std::map<const CDevice*, std::set<std::string>> rowTexts;
  std::map<std::string, double> partlyDone;
  // Rows that had a bar although no update of theirs ran.
  std::set<const CDevice*> barsOnOthers;
  // The window's bar against the rows' bars: every sample where they disagreed.
  std::vector<std::string> wholeMismatches;
  std::set<std::string> wholeLabels;
  int mostRunningAtOnce = 0;
  // The controls, sampled while at least one row's bar ran.
  bool controlsEverEnabled = false;
};

// The sim's trace lines of all cables in the one order they happened.
class CTraceLog {
 public:
  std::function<void(const std::string&)> For(int cable) {
    return [this, cable](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(cable, line);
    };
  }
  // Where a cable's first line holding `what` stands in the common order; -1 for none.
  long First(int cable, const std::string& what) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].first == cable && lines_[i].second.find(what) != std::string::npos) return static_cast<long>(i);
    }
    return -1;
  }
  long Last(int cable) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = lines_.size(); i-- > 0;) {
      if (lines_[i].first == cable) return static_cast<long>(i);
    }
    return -1;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, std::string>> lines_;
};

class FleetWindowSideBySideTest : public FleetWindowTest {
 protected:
  // The cables trace into the log until they stop, and the log goes first.
  void TearDown() override {
    for (auto& cable : cables) cable->Stop();
    FleetWindowTest::TearDown();
  }

  sim::CSimCable& AddTracedCable(int comIndex, int kind, unsigned version, int loaderNaks = 0) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = version;
    config.faults.loaderNaks = loaderNaks;
    return TSerialWindowTest::AddCable(comIndex, config, traces.For(comIndex));
  }

  // Runs "Update all" after a search and samples the window until the run has ended.
  SRunSeen UpdateAllWatched(CMainDlg& window, const std::function<void(int running)>& whileRunning = {}) {
    window.OnSearch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs));
    CDeviceListCtrl& list = window.DeviceList();
    std::set<const CDevice*> inRun;
    for (int row = 0; row < list.rowCount(); ++row) {
      if (list.DeviceOfRow(row)->IsUpdateable()) inRun.insert(list.DeviceOfRow(row));
    }
    window.OnUpdateAll();
    SRunSeen seen;
    const CTextProgressCtrl& bar = window.ProgressBar();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          int running = 0;
          std::int32_t sum = 0;
          for (int row = 0; row < list.rowCount(); ++row) {
            const CDevice* device = list.DeviceOfRow(row);
            const std::optional<CDeviceListCtrl::RowProgress> progress = list.RowProgressOf(row);
            if (!progress) continue;
            if (!inRun.contains(device)) seen.barsOnOthers.insert(device);
            seen.rowTexts[device].insert(progress->text.toStdString());
            // A device that has ended counts whole, however far its own bar got.
            sum += progress->running ? qRound(progress->done * 1000) : 1000;
            if (progress->running && progress->done > 0 && progress->done < 1) {
              ++running;
              const std::string port = ShortPortName(device->Record().port);
              seen.partlyDone[port] = std::max(seen.partlyDone[port], progress->done);
            }
          }
          if (window.UpdateRunning()) {
            const CProgressModel whole = bar.Model();
            if (whole.Pos() != sum || whole.High() != 1000 * static_cast<int>(inRun.size())) {
              seen.wholeMismatches.push_back(std::to_string(whole.Pos()) + "/" + std::to_string(whole.High()) +
                                             " against " + std::to_string(sum));
            }
            seen.wholeLabels.insert(whole.Label());
          }
          if (running > 0) {
            seen.controlsEverEnabled = seen.controlsEverEnabled || ControlsEnabled(window);
            if (whileRunning) whileRunning(running);
          }
          seen.mostRunningAtOnce = std::max(seen.mostRunningAtOnce, running);
          return !window.UpdateRunning();
        },
        kHangGuardMs));
    return seen;
  }

  // Anything that starts another command: a button, the menu's entries.
  static bool ControlsEnabled(CMainDlg& window) {
    QMenuBar* menu = window.findChild<QMenuBar*>("menuBar");
    return window.findChild<QWidget*>("search")->isEnabled() || window.findChild<QWidget*>("update")->isEnabled() ||
           window.findChild<QWidget*>("ppiBootOff")->isEnabled() ||
           menu->findChild<QAction*>("updateAll")->isEnabled() || menu->findChild<QAction*>("language")->isEnabled();
  }

  CTraceLog traces;
};

// Some seconds: four whole updates side by side, the failing one's retries the longest.
TEST_F(FleetWindowSideBySideTest, UpdatesTheBlueRowsSideBySideEachRowWithItsOwnBar) {
  std::vector<sim::CSimCable*> blue;
  for (int comIndex : {0, 1, 2, 3}) blue.push_back(&AddTracedCable(comIndex, 2, 0x105, comIndex == 1 ? 100000 : 0));
  sim::CSimCable& current = AddTracedCable(4, 1, 0x114);
  CMainDlg window;
  window.show();
  messages.QueueAnswer(MsgResult::kYes);
  const SRunSeen seen = UpdateAllWatched(window);

  ASSERT_EQ(messages.Shown().size(), 2u);
  EXPECT_EQ(messages.Shown()[0].text,
            "4 Geräte haben neuere Firmware im Firmware-Ordner und werden aktualisiert, die an getrennten "
            "Anschlüssen gleichzeitig. Fortfahren?");
  EXPECT_EQ(messages.Shown()[1].text,
            "3 von 4 Geräten aktualisiert, 1 fehlgeschlagen, 0 übersprungen\n\nFehlgeschlagen:\n"
            "  Heron oder Ibis COM2 (1.05 -> 1.12)");
  EXPECT_EQ(messages.Shown()[1].icon, MsgIcon::kError);
  for (int i : {0, 2, 3}) EXPECT_EQ(blue[static_cast<std::size_t>(i)]->FirmwareVersion(), 0x112u) << "COM" << i + 1;
  EXPECT_EQ(blue[1]->FirmwareVersion(), 0x105u);
  EXPECT_EQ(current.Stats().restarts, 0);
  EXPECT_EQ(current.Stats().loaderFrames, 0);

  // All four were in their boot loaders before the first of them was done with its
  // update: their exchanges overlapped.
  long lastHeld = -1;
  long firstEnd = std::numeric_limits<long>::max();
  for (int i : {0, 1, 2, 3}) {
    const long held = traces.First(i, "boot loader held");
    ASSERT_GE(held, 0) << "COM" << i + 1;
    lastHeld = std::max(lastHeld, held);
    firstEnd = std::min(firstEnd, traces.Last(i));
  }
  EXPECT_LT(lastHeld, firstEnd);

  // Each row had a bar of its own, with its own percentage, several at once; the
  // window's bar was the sum of theirs.
  CDeviceListCtrl& list = window.DeviceList();
  EXPECT_TRUE(seen.barsOnOthers.empty());
  EXPECT_GE(seen.mostRunningAtOnce, 2);
  // The failing one may be refused before any part of its image went over.
  for (const char* port : {"COM1", "COM3", "COM4"}) EXPECT_TRUE(seen.partlyDone.contains(port)) << port;
  EXPECT_TRUE(seen.wholeMismatches.empty()) << seen.wholeMismatches.front();
  EXPECT_TRUE(seen.wholeLabels.contains("0 von 4 Geräten fertig"));
  EXPECT_FALSE(seen.controlsEverEnabled) << "nothing else starts while the devices are written";
  std::set<std::string> numbers;
  for (const auto& [device, texts] : seen.rowTexts) {
    for (const std::string& text : texts) {
      const std::size_t at = text.find("Gerät ");
      if (at != std::string::npos && text.find(" %") != std::string::npos) numbers.insert(text.substr(at, 16));
    }
  }
  EXPECT_EQ(numbers, (std::set<std::string>{"Gerät 1 von 4: ", "Gerät 2 von 4: ", "Gerät 3 von 4: ", "Gerät 4 von 4: "}));

  // After the run each row says how it ended; the window is idle again.
  std::map<std::string, std::string> endOfRow;
  for (int row = 0; row < list.rowCount(); ++row) {
    const CDevice* device = list.DeviceOfRow(row);
    EXPECT_FALSE(device->IsBusy());
    const std::optional<CDeviceListCtrl::RowProgress> progress = list.RowProgressOf(row);
    endOfRow[ShortPortName(device->Record().port)] =
        progress ? progress->text.toStdString() + (progress->running ? " running" : "") : "-";
    // A failed device's bar stays where it stopped; it does not look done.
    if (progress) {
      EXPECT_EQ(progress->done == 1.0, ShortPortName(device->Record().port) != "COM2") << progress->done;
    }
  }
  EXPECT_EQ(endOfRow, (std::map<std::string, std::string>{{"COM1", "erfolgreich"},
                                                          {"COM2", "fehlgeschlagen"},
                                                          {"COM3", "erfolgreich"},
                                                          {"COM4", "erfolgreich"},
                                                          {"COM5", "-"}}));
  for (int row = 0; row < list.rowCount(); ++row) {
    const CDevice* device = list.DeviceOfRow(row);
    const bool failed = ShortPortName(device->Record().port) == "COM2";
    EXPECT_EQ(CDeviceListCtrl::RowColour(device), failed ? CDeviceListCtrl::kUpdateableColour : CDeviceListCtrl::kPlainColour);
  }
  EXPECT_EQ(window.busy.load(), 0);
  EXPECT_TRUE(window.findChild<QWidget*>("search")->isEnabled());
  QMenuBar* menu = window.findChild<QMenuBar*>("menuBar");
  EXPECT_TRUE(menu->findChild<QAction*>("updateAll")->isEnabled());
  EXPECT_TRUE(menu->findChild<QAction*>("language")->isEnabled());

  // Every attempt is in the history, and the dialog shows them newest first.
  const UpdateHistoryRead read = ReadUpdateHistory(historyPath);
  ASSERT_EQ(read.entries.size(), 4u);
  std::set<std::string> results;
  for (const UpdateHistoryEntry& e : read.entries) results.insert(e.port + " " + e.result);
  EXPECT_EQ(results, (std::set<std::string>{"COM1 ok", "COM2 failed", "COM3 ok", "COM4 ok"}));
  CUpdateHistoryDlg dialog(historyPath, &window);
  ASSERT_EQ(dialog.Table()->rowCount(), 4);
  EXPECT_EQ(dialog.Table()->item(0, 4)->text().toStdString(),
            read.entries[3].port + " (" + read.entries[3].path + ")");
  EXPECT_EQ(dialog.Table()->horizontalHeaderItem(0)->text(), "Zeit (UTC)");
  EXPECT_TRUE(dialog.Note()->text().isEmpty());

  // The bars are drawn along the bottom of their rows: an updated device's all green.
  int updatedRow = -1;
  for (int row = 0; row < list.rowCount(); ++row) {
    if (ShortPortName(list.DeviceOfRow(row)->Record().port) == "COM1") updatedRow = row;
  }
  const QRect strip = list.RowProgressRect(updatedRow);
  ASSERT_FALSE(strip.isEmpty());
  const QImage shot = list.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(strip.left() + strip.width() / 8, strip.center().y()), CTextProgressCtrl::kBarColour);
}

// Some seconds: two whole updates side by side.
TEST_F(FleetWindowSideBySideTest, AClosedWindowWaitsForEveryDeviceBeingWritten) {
  sim::CSimCable& first = AddTracedCable(0, 2, 0x105);
  sim::CSimCable& second = AddTracedCable(1, 2, 0x105);
  CMainDlg window;
  window.show();
  messages.QueueAnswer(MsgResult::kYes);
  bool closeAsked = false;
  UpdateAllWatched(window, [&](int) {
    if (closeAsked) return;
    closeAsked = true;
    window.reject();
    EXPECT_TRUE(window.isVisible()) << "the window stays while devices are written";
  });
  EXPECT_TRUE(closeAsked);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  // No summary over a closing window; both devices were written to their end.
  EXPECT_EQ(messages.Shown().size(), 1u);
  for (sim::CSimCable* cable : {&first, &second}) {
    EXPECT_TRUE(cable->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::milliseconds(kHangGuardMs)));
    EXPECT_EQ(cable->FirmwareVersion(), 0x112u);
  }
  const UpdateHistoryRead read = ReadUpdateHistory(historyPath);
  ASSERT_EQ(read.entries.size(), 2u);
  for (const UpdateHistoryEntry& e : read.entries) EXPECT_EQ(e.result, "ok") << e.port;
  CDeviceListCtrl& list = window.DeviceList();
  ASSERT_EQ(list.rowCount(), 2);
  for (int row = 0; row < list.rowCount(); ++row) EXPECT_EQ(list.RowProgressOf(row)->text, "erfolgreich");
}

// Some seconds: one whole update; the device after it on the same port never begins.
TEST_F(FleetWindowSideBySideTest, TwoNumbersOfOnePortAreWrittenInTurnAndACloseLetsNoFurtherOneStart) {
  sim::CSimCable& cable = AddTracedCable(0, 2, 0x105);
  // A second COM number leads to the same port, as udev's names do.
  const std::string link = state.File("ttyCable");
  std::filesystem::create_symlink(cable.DevicePath(), link);
  MapPort(1, link);
  TheApp().SetLanguageOffset(kLanguageEnglish);
  CMainDlg window;
  window.show();
  // The window's search probes both numbers at once, and one port answers one probe at
  // a time: the test lists them the way a probe does, one after the other.
  for (int comIndex : {0, 1}) {
    CDevice prober;
    prober.Record().port.portKind = kPortCom;
    prober.Record().port.comIndex = comIndex;
    ASSERT_EQ(prober.Identify(window.DeviceList()), 1);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.DeviceList().rowCount() == 2; }, kHangGuardMs));

  messages.QueueAnswer(MsgResult::kYes);
  window.OnUpdateAll();
  CDeviceListCtrl& list = window.DeviceList();
  std::map<std::string, std::set<std::string>> texts;
  std::set<std::string> wholeLabels;
  int mostRunning = 0;
  bool closeAsked = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        wholeLabels.insert(window.ProgressBar().Model().Label());
        int running = 0;
        for (int row = 0; row < list.rowCount(); ++row) {
          const std::optional<CDeviceListCtrl::RowProgress> progress = list.RowProgressOf(row);
          if (!progress) continue;
          texts[ShortPortName(list.DeviceOfRow(row)->Record().port)].insert(progress->text.toStdString());
          running += progress->running && progress->done > 0 ? 1 : 0;
        }
        mostRunning = std::max(mostRunning, running);
        if (running > 0 && !closeAsked) {
          closeAsked = true;
          window.reject();
          EXPECT_TRUE(window.isVisible()) << "the window stays while a device is written";
        }
        return !window.UpdateRunning();
      },
      kHangGuardMs));
  EXPECT_TRUE(closeAsked);
  EXPECT_EQ(mostRunning, 1);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(messages.Shown().size(), 1u) << "no summary over a closing window";
  // The one written is whole; the other waited for the port and then never began.
  EXPECT_TRUE(cable.WaitForMode(sim::DeviceModeId::Firmware, std::chrono::milliseconds(kHangGuardMs)));
  EXPECT_EQ(cable.FirmwareVersion(), 0x112u);
  const UpdateHistoryRead read = ReadUpdateHistory(historyPath);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].result, "ok");
  ASSERT_EQ(texts.size(), 2u);
  const std::string written = read.entries[0].port;
  const std::string other = written == "COM1" ? "COM2" : "COM1";
  EXPECT_TRUE(texts[other].contains("waiting"));
  EXPECT_TRUE(texts[written].contains("ok"));
  EXPECT_TRUE(texts[other].contains("not started"));
  for (const std::string& text : texts[other]) EXPECT_EQ(text.find('%'), std::string::npos) << text;
  EXPECT_TRUE(wholeLabels.contains("0 of 2 devices done"));
  for (int row = 0; row < list.rowCount(); ++row) EXPECT_FALSE(list.DeviceOfRow(row)->IsBusy());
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
  // After a No the history file does not even exist. The dialog must cope with that: an empty
  // table and a note that names the path.
  EXPECT_FALSE(std::ifstream(historyPath).good());
  CUpdateHistoryDlg dialog(historyPath, &window);
  EXPECT_EQ(dialog.Table()->rowCount(), 0);
  EXPECT_EQ(dialog.Note()->text().toStdString(), "noch keine Updates im Verlauf " + historyPath);
}

}  // namespace
}  // namespace tavix
