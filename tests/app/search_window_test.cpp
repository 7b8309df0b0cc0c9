// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driving real searches and updates against simulated cables on
// pseudo-terminals, with a generated firmware folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "app/text_progress_ctrl.h"
#include "core/command_line.h"
#include "core/tavix_app.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "session/update_history.h"
#include "session/current_device.h"

namespace tavix {
namespace {

// Column indexes as item() takes them, counted from 0. They have to follow the order of the list's
// own columns, or the text checks would read a neighbouring cell.
enum Column { kPicture = 0, kKind, kName, kAccess, kSerial, kVersion, kGap, kAvailable };

using testing::kHangGuardMs;

// A name that finds no control fails the test but yields false instead of using the null pointer,
// so the rest of the test still runs.
bool Enabled(QWidget& window, const char* name) {
  QWidget* control = window.findChild<QWidget*>(name);
  EXPECT_NE(control, nullptr) << name;
  return control && control->isEnabled();
}

// The event loop runs between two looks, so what the probe threads queue for the window gets
// delivered. False means the time ran out.
bool WaitForSearchEnd(CMainDlg& window) {
  return QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs);
}

// Starts the update of the selected row and waits until the window has shown its end.
bool UpdateToTheEnd(CMainDlg& window) {
  // If no update is running when OnUpdate returns, the wait succeeds at its first look without
  // running any events. A caller that needs queued events handled must process them itself.
  window.OnUpdate();
  return QTest::qWaitFor([&] { return !window.UpdateRunning(); }, kHangGuardMs);
}

// First row with a device of this kind, or -1. Tests look rows up this way because the probes run
// side by side and their cables can be listed in any order. Rows without a device are passed over.
int RowOfKind(CDeviceListCtrl& list, int kind) {
  for (int row = 0; row < list.rowCount(); ++row) {
    if (list.DeviceOfRow(row) && list.DeviceOfRow(row)->GetKind() == kind) return row;
  }
  return -1;
}

// The button states, in the order of the window's button rules.
struct Buttons {
  // The expected values are filled in by position, so this order must match ButtonsOf and every
  // table below. For example, {false, false, false, true, false, false, false} means that only
  // ppiBootOff is enabled.
  bool update, updateWithDefaults, bootstrap, ppiBootOff, parameterize, factoryDefaults, tuning;
  bool operator==(const Buttons&) const = default;
};

Buttons ButtonsOf(QWidget& window) {
  return {Enabled(window, "update"),       Enabled(window, "updateWithDefaults"), Enabled(window, "bootstrap"),
          Enabled(window, "ppiBootOff"),   Enabled(window, "parameterize"),       Enabled(window, "factoryDefaults"),
          Enabled(window, "tuning")};
}

// The test library finds this operator when a comparison fails and prints each button by name,
// with 1 for enabled and 0 for disabled, instead of the raw bytes.
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
  return out << "update " << b.update << ", with defaults " << b.updateWithDefaults << ", bootstrap " << b.bootstrap
             << ", PPI boot off " << b.ppiBootOff << ", parameterize " << b.parameterize << ", factory defaults "
             << b.factoryDefaults << ", tuning " << b.tuning;
}

// The five controls must agree. With four on and one off, all is false and any is true, so the
// check fails and the result is false.
bool SearchControlsEnabled(QWidget& window) {
  bool all = true, any = false;
  for (const char* name : {"search", "exit", "serial", "usb", "lan"}) {
    bool on = Enabled(window, name);
    all = all && on;
    any = any || on;
  }
  EXPECT_EQ(all, any) << "the search controls go together";
  return all;
}

// Fixture for windows that search simulated serial cables. Versions are given in hex whose digits
// are the shown text: 0x114 appears as 1.14 and 0x105 as 1.05.
class SearchWindowTest : public testing::TSerialWindowTest<> {
 protected:
  // Kind 2 has newer firmware than its cable, kind 1 the cable's own, kind 7 none.
  SearchWindowTest() : TSerialWindowTest({{1, 0x114}, {2, 0x112}}) {}

  // Takes the cable away as a USB cable goes: its port leads nowhere afterwards (a
  // stopped cable's path may already belong to another test's pseudo-terminal).
  void Unplug(int comIndex, sim::CSimCable& cable) {
    cable.Stop();
    MapPort(comIndex, "/dev/tavix-no-such-port");
  }
  // COM1: kind 2 at 1.05 (newer firmware exists), COM3: kind 1 at the catalogue's
  // 1.14, COM5: kind 7 without firmware files; COM6 leads nowhere.
  void AddThreeCables() {
    AddCable(0, 2, 0x105);
    AddCable(2, 1, 0x114);
    AddCable(4, 7, 0x100);
    MapPort(5, "/dev/tavix-no-such-port");
  }
  // The Search button's handler, called directly: a click could let the event loop
  // run, and a fast search might end before the test looks.
  void Search(CMainDlg& window) { window.OnSearch(); }
};

// Looks at the window three times: while the search runs, after its end, and around a second
// search. No events are processed between the first Search call and the wait, which keeps the
// checks of the running state steady.
TEST_F(SearchWindowTest, ASearchListsEveryCableWithItsTextsAndColour) {
  AddThreeCables();
  CMainDlg window;
  window.show();
  Search(window);

  // The Search handler has returned; the probes run on their own threads.
  EXPECT_TRUE(window.Searching());
  EXPECT_EQ(window.busy.load(), 1);
  EXPECT_FALSE(SearchControlsEnabled(window));
  EXPECT_EQ(ButtonsOf(window), (Buttons{false, false, false, true, false, false, false}))
      << "PPI boot off keeps its state";
  EXPECT_FALSE(Enabled(window, "emergencyLoader"));
  EXPECT_TRUE(window.ProgressBar().isVisible());
  // COM6 is mapped too, but its path does not exist and it adds no steps: 3 cables times 2 steps
  // give 6.
  EXPECT_EQ(window.ProgressBar().Model().High(), 6) << "two steps for each of three candidates";
  EXPECT_EQ(window.ProgressBar().Model().Label(), "Suchen");

  ASSERT_TRUE(WaitForSearchEnd(window));
  EXPECT_EQ(window.busy.load(), 0);
  EXPECT_TRUE(window.ProgressBar().IsComplete());
  EXPECT_EQ(window.ProgressBar().Model().Pos(), 6);
  // The last step may come from a probe thread, and then the hide is queued for the UI thread. The
  // bar can therefore be complete while it is still on screen, so the test waits here.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.ProgressBar().isHidden(); }, kHangGuardMs));
  EXPECT_TRUE(SearchControlsEnabled(window));
  EXPECT_EQ(ButtonsOf(window), (Buttons{false, false, false, true, false, false, false}))
      << "no row is selected";
  EXPECT_TRUE(messages.Shown().empty());

  struct Row {
    const char* kind;
    const char* access;
    const char* version;
    const char* available;
    QColor colour;
  };
  // Keyed by kind because the row order is open. Kind 2 is coloured since 1.05 is below 1.12, kind
  // 1 is plain since both versions are 1.14, and kind 7 is plain since there is no firmware to
  // offer.
  const std::map<int, Row> expected = {
      {2, {"Heron oder Ibis", "COM1 19200 Baud", "1.05", "1.12", CDeviceListCtrl::kUpdateableColour}},
      {1, {"Finch Kabel", "COM3 19200 Baud", "1.14", "1.14", CDeviceListCtrl::kPlainColour}},
      {7, {"Wren Kabel", "COM5 19200 Baud", "1.00", "Nicht gefunden", CDeviceListCtrl::kPlainColour}},
  };
  CDeviceListCtrl& list = window.DeviceList();
  ASSERT_EQ(list.rowCount(), 3);
  // Three rows alone could be one cable listed twice and another one missing; three different
  // kinds rule that out.
  std::set<int> kinds;
  for (int row = 0; row < list.rowCount(); ++row) {
    CDevice* device = list.DeviceOfRow(row);
    ASSERT_NE(device, nullptr) << row;
    kinds.insert(device->GetKind());
    ASSERT_TRUE(expected.count(device->GetKind())) << device->GetKind();
    const Row& e = expected.at(device->GetKind());
    EXPECT_EQ(list.item(row, kKind)->text(), e.kind);
    EXPECT_EQ(list.item(row, kName)->text(), "--------");
    EXPECT_EQ(list.item(row, kAccess)->text(), e.access);
    EXPECT_EQ(list.item(row, kSerial)->text(), "--------");
    EXPECT_EQ(list.item(row, kVersion)->text(), e.version);
    EXPECT_EQ(list.item(row, kAvailable)->text(), e.available);
    EXPECT_EQ(list.item(row, kVersion)->background().color(), e.colour) << e.kind;
  }
  EXPECT_EQ(kinds.size(), 3u);

  // A second search starts from an empty list and finds the same cables again.
  Search(window);
  // Checked before any event runs, so the rows must go in the Search call itself and not with the
  // first new result.
  EXPECT_EQ(list.rowCount(), 0);
  ASSERT_TRUE(WaitForSearchEnd(window));
  EXPECT_EQ(list.rowCount(), 3);
}

// A newer firmware file that cannot be used: the row shows the older usable version,
// and the tooltip of its version column names the file and why.
TEST_F(SearchWindowTest, TheAvailableVersionTellsWhichFileCannotBeUsed) {
  AddCable(0, 2, 0x105);
  firmware.WriteBytes("MPIV113.UP2", {});
  CMainDlg window;
  window.show();
  Search(window);
  ASSERT_TRUE(WaitForSearchEnd(window));
  CDeviceListCtrl& list = window.DeviceList();
  ASSERT_EQ(list.rowCount(), 1);
  EXPECT_EQ(list.item(0, kAvailable)->text(), "1.12");
  EXPECT_EQ(list.item(0, kAvailable)->toolTip().toStdString(),
            firmware.File("MPIV113.UP2") + " lässt sich nicht verwenden: kürzer als ihr Prüfwert von 4 Byte");
}

// Covers the button rules for a cable with newer firmware, one that is up to date and one without
// firmware, the last two also with -UPD.
TEST_F(SearchWindowTest, TheSelectedRowDecidesTheButtons) {
  AddThreeCables();
  // Comparing rows shows what -UPD changes: kind 1 gains update and bootstrap but not
  // updateWithDefaults, while kind 7 gains all three. In both modes factoryDefaults is on for kind
  // 2 alone, and parameterize stays off for kind 7.
  struct Case {
    bool updateAll;
    int kind;
    Buttons buttons;
  } cases[] = {
      {false, 2, {true, true, true, true, true, true, true}},
      {false, 1, {false, false, false, true, true, false, true}},
      {false, 7, {false, false, false, true, false, false, true}},
      {true, 1, {true, false, true, true, true, false, true}},
      {true, 7, {true, true, true, true, false, false, true}},
  };
  // Empty at first, which differs from both true and false, so the first case always searches.
  // Cases with the same updateAll stand together and share a window: five cases need two searches,
  // at the first and the fourth. Mixing the order would still work but search more often.
  std::optional<bool> searchedWith;
  std::unique_ptr<CMainDlg> window;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + (c.updateAll ? " -UPD" : ""));
    if (searchedWith != c.updateAll) {
      const char* args[] = {"tavix", "-UPD"};
      TheApp().SetCommandLine(c.updateAll ? CCommandLine::FromArgs(2, args) : CCommandLine());
      // The command line is set before the window is built and searches. The new window is
      // complete before the assignment destroys the old one, so both exist for a moment.
      window = std::make_unique<CMainDlg>();
      Search(*window);
      ASSERT_TRUE(WaitForSearchEnd(*window));
      searchedWith = c.updateAll;
    }
    CDeviceListCtrl& list = window->DeviceList();
    int row = RowOfKind(list, c.kind);
    ASSERT_GE(row, 0);
    list.selectRow(row);
    // Selecting a row makes its device the current one for the whole program; this is the same
    // object, not just an equal one.
    EXPECT_EQ(CurrentDevice(), list.DeviceOfRow(row));
    EXPECT_EQ(ButtonsOf(*window), c.buttons);
    // With -UPD the up-to-date cable and the one without firmware get the updateable colour too.
    if (c.updateAll) {
      EXPECT_EQ(list.item(row, kKind)->background().color(), CDeviceListCtrl::kUpdateableColour);
    }
  }
}

TEST_F(SearchWindowTest, ALanguageChangeEmptiesTheListAndForgetsTheCurrentDevice) {
  AddCable(0, 2, 0x105);
  CMainDlg window;
  Search(window);
  ASSERT_TRUE(WaitForSearchEnd(window));
  ASSERT_EQ(window.DeviceList().rowCount(), 1);
  window.DeviceList().selectRow(0);
  ASSERT_NE(CurrentDevice(), nullptr);
  // Must be queued before OnLanguage, which does not return until its dialog is closed; the action
  // then runs from the dialog's own event loop. The class name needs its namespace, because Qt
  // compares it with the full name in the meta-object.
  testing::WhenModal("tavix::CLanguageDlg", [](QWidget* w) {
    QTest::mouseClick(w->findChild<QRadioButton*>("english"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  window.OnLanguage();
  EXPECT_EQ(window.DeviceList().rowCount(), 0);
  EXPECT_EQ(CurrentDevice(), nullptr);
  // Here ppiBootOff goes off as well, whereas a search leaves it as it was.
  EXPECT_EQ(ButtonsOf(window), (Buttons{false, false, false, false, false, false, false}));
}

TEST_F(SearchWindowTest, WithoutCandidatesTheWindowIsIdleAtOnce) {
  MapPort(0, "/dev/tavix-no-such-port");
  CMainDlg window;
  window.DeviceList().AddDevice(SDeviceIdentity{});
  QCoreApplication::processEvents();
  ASSERT_EQ(window.DeviceList().rowCount(), 1);
  window.OnSearch();
  // Nothing is left to wait for: all of this holds when OnSearch returns.
  EXPECT_FALSE(window.Searching());
  EXPECT_EQ(window.busy.load(), 0);
  EXPECT_TRUE(SearchControlsEnabled(window));
  EXPECT_EQ(ButtonsOf(window), (Buttons{false, false, false, true, true, true, false}));
  EXPECT_TRUE(Enabled(window, "emergencyLoader"));
  EXPECT_EQ(window.DeviceList().rowCount(), 0) << "the rows of the search before are gone";
  EXPECT_TRUE(messages.Shown().empty());
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.ProgressBar().isHidden());
}

TEST_F(SearchWindowTest, ClosingTheWindowDuringASearchIsSafe) {
  struct Case {
    const char* what;
    bool letProbesReportToTheClosedWindow;
  } cases[] = {{"destroyed at once", false}, {"closed, then destroyed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cables.clear();
    ports.clear();
    AddCable(0, 2, 0x105);
    // A cable that answers slowly: found, and added to the list, while the window
    // goes away.
    AddCable(1, 1, 0x114).Faults().SetReplyDelay(std::chrono::milliseconds(300));
    auto window = std::make_unique<CMainDlg>();
    window->show();
    Search(*window);
    ASSERT_TRUE(window->Searching());
    window->close();
    EXPECT_FALSE(window->isVisible());
    if (c.letProbesReportToTheClosedWindow) {
      ASSERT_TRUE(WaitForSearchEnd(*window));
    }
    window.reset();
    // Whatever the probes queued for the window must go with it.
    QTest::qWait(50);
    QCoreApplication::processEvents();
  }
}

// Counts the paint events a widget gets.
class CPaintCounter : public QObject {
 public:
  explicit CPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  // Returning false passes the event on, so the widget still paints and counting does not change
  // what is being measured. Qt calls the filter in the UI thread, so a plain int is enough.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// Looks at the window while the burn runs on its own thread: the UI thread is free
// to paint and to answer, and the window shows the update as it goes.
struct SUpdateWatch {
  // List and bar paints together, counted from just before the click up to the last look at which
  // the update was still running. Paints after its end are left out.
  int paintsDuringBurn = 0;
  bool rowWasYellow = false;
  bool barWasShown = false;
  bool buttonsWereEnabled = false;
  // False when the time ran out before the window reported the end; the other values then describe
  // an unfinished update.
  bool ended = false;
};

// Clicks Update on the row already selected and samples the window until it signals the end. The
// row passed in only says which cell's colour to watch.
SUpdateWatch WatchUpdate(CMainDlg& window, int row) {
  SUpdateWatch watch;
  // A scroll area draws its content on its viewport, so the paint events to count arrive there and
  // not at the list itself.
  CPaintCounter paints(*window.DeviceList().viewport());
  CPaintCounter barPaints(window.ProgressBar());
  bool finished = false;
  // Connected before the click, so that even an update that ends very quickly cannot finish
  // unnoticed.
  QObject::connect(&window, &CMainDlg::UpdateFinished, &window, [&finished](bool) { finished = true; });
  QTest::mouseClick(window.findChild<QPushButton*>("update"), Qt::LeftButton);
  // The condition doubles as the sampler: it is called between rounds of event handling, and each
  // call takes one look at the window. The flags are or-ed together, so a state seen once stays
  // recorded even if it is gone at the next look.
  watch.ended = QTest::qWaitFor(
      [&] {
        if (window.UpdateRunning()) {
          QTableWidgetItem* cell = window.DeviceList().item(row, kKind);
          watch.rowWasYellow =
              watch.rowWasYellow || (cell && cell->background().color() == CDeviceListCtrl::kBusyColour);
          watch.barWasShown = watch.barWasShown || window.ProgressBar().isVisible();
          watch.buttonsWereEnabled = watch.buttonsWereEnabled || Enabled(window, "search") ||
                                     Enabled(window, "update") || Enabled(window, "ppiBootOff");
          // Ask for a repaint as a window system would; it must be served meanwhile.
          window.DeviceList().viewport()->update();
          watch.paintsDuringBurn = paints.paints + barPaints.paints;
        }
        return finished;
      },
      kHangGuardMs);
  return watch;
}

TEST_F(SearchWindowTest, UpdatingABlueRowBringsItToTheCataloguesVersion) {
  AddCable(0, 2, 0x105);
  CMainDlg window;
  window.show();
  Search(window);
  ASSERT_TRUE(WaitForSearchEnd(window));
  CDeviceListCtrl& list = window.DeviceList();
  ASSERT_EQ(list.rowCount(), 1);
  list.selectRow(0);
  ASSERT_TRUE(Enabled(window, "update"));

  // The row goes from 1.05 to 1.12 without another search, so the checks below also show that the
  // window refreshes the row itself.
  const SUpdateWatch watch = WatchUpdate(window, 0);
  ASSERT_TRUE(watch.ended);

  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Aktualisierung erfolgreich ausgeführt"});
  EXPECT_EQ(list.item(0, kVersion)->text(), "1.12");
  EXPECT_EQ(list.item(0, kAvailable)->text(), "1.12");
  EXPECT_EQ(list.item(0, kKind)->background().color(), CDeviceListCtrl::kPlainColour);
  EXPECT_GT(watch.paintsDuringBurn, 0) << "the window painted during the burn";
  EXPECT_TRUE(watch.rowWasYellow);
  EXPECT_TRUE(watch.barWasShown);
  EXPECT_FALSE(watch.buttonsWereEnabled);
  EXPECT_TRUE(window.ProgressBar().isHidden());
  EXPECT_EQ(window.busy.load(), 0);
  EXPECT_TRUE(SearchControlsEnabled(window));
  // The three update buttons go off because 1.12 is now on both sides. Parameterize and
  // factoryDefaults stay on, as they do for kind 2 in the selection table.
  EXPECT_EQ(ButtonsOf(window), (Buttons{false, false, false, true, true, true, true}))
      << "nothing newer to write any more";
  EXPECT_FALSE(Enabled(window, "emergencyLoader"));
}

// The history's folder cannot be made (a file is in its place): the update is done all
// the same, and the window says both, the update first.
TEST_F(SearchWindowTest, AHistoryThatCannotBeWrittenIsShownAfterTheUpdatesMessage) {
  AddCable(0, 2, 0x105);
  testing::CTempDir state;
  const std::string notAFolder = state.File("file");
  ASSERT_TRUE(std::ofstream(notAFolder).good());
  SetUpdateHistoryPath(notAFolder + "/history.jsonl");
  CMainDlg window;
  Search(window);
  ASSERT_TRUE(WaitForSearchEnd(window));
  window.DeviceList().selectRow(0);

  const bool ended = UpdateToTheEnd(window);
  SetUpdateHistoryPath({});
  ASSERT_TRUE(ended);
  const std::vector<std::string> texts = messages.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Aktualisierung erfolgreich ausgeführt");
  EXPECT_EQ(texts[1].rfind("der Update-Verlauf wurde nicht geschrieben: " + notAFolder, 0), 0u) << texts[1];
  EXPECT_EQ(window.DeviceList().item(0, kVersion)->text(), "1.12");
}

TEST_F(SearchWindowTest, AFailedUpdateSaysNothingAndGivesTheButtonsBack) {
  sim::CSimCable& cable = AddCable(0, 2, 0x105);
  CMainDlg window;
  Search(window);
  ASSERT_TRUE(WaitForSearchEnd(window));
  CDeviceListCtrl& list = window.DeviceList();
  ASSERT_EQ(list.rowCount(), 1);
  list.selectRow(0);
  Unplug(0, cable);

  ASSERT_TRUE(UpdateToTheEnd(window));
  EXPECT_TRUE(messages.Shown().empty());
  // The row says why, as the terminal's failure line does.
  EXPECT_EQ(list.item(0, kVersion)->text(), "der Anschluss ist verschwunden");
  EXPECT_EQ(list.item(0, kKind)->background().color(), CDeviceListCtrl::kUpdateableColour);
  EXPECT_FALSE(list.DeviceOfRow(0)->IsBusy());
  EXPECT_EQ(window.busy.load(), 0);
  EXPECT_TRUE(SearchControlsEnabled(window));
  EXPECT_EQ(ButtonsOf(window), (Buttons{true, true, true, true, true, true, true}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.ProgressBar().isHidden());
}

TEST_F(SearchWindowTest, AnAdapterOutsideEveryLocalSubnetIsNotUpdated) {
  CMainDlg window;
  SDeviceIdentity adapter;
  adapter.record.kind = 6;
  adapter.record.port.portKind = kPortLan;
  adapter.record.port.ipAddress = {198, 19, 7, 9};
  adapter.record.port.macAddress = {0x00, 0x0e, 0x8c, 0x01, 0x02, 0x03};
  window.DeviceList().AddDevice(adapter);
  QCoreApplication::processEvents();
  ASSERT_EQ(window.DeviceList().rowCount(), 1);
  window.DeviceList().selectRow(0);
  const Buttons before = ButtonsOf(window);

  // No discovery answer names it, so no local subnet holds it.
  ASSERT_TRUE(UpdateToTheEnd(window));
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text,
            "Sie wollen auf ein Gerät zugreifen, welches außerhalb ihres Subnetzes liegt.\nKlicken Sie auf "
            "Netzwerkeinstellungen um das Gerät richtig zu parametrieren.");
  EXPECT_EQ(window.busy.load(), 0) << "a later selection still sets the buttons";
  EXPECT_EQ(ButtonsOf(window), before);
  EXPECT_FALSE(window.DeviceList().DeviceOfRow(0)->IsBusy());
}

}  // namespace
}  // namespace tavix
