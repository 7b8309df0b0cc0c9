// SPDX-License-Identifier: GPL-3.0-or-later
// The device list on its own: rows from other threads, their order, texts, colours,
// the duplicate check and the version history on a double click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "app/device_list_ctrl.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "core/command_line.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/app/qt_environment.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/support/recorders.h"

namespace tavix {
namespace {

// Drives a CDeviceListCtrl through AddDevice, RefreshRow and mouse events and reads the result
// back from its cells, its device pointers and its painted pixels. Identities are built by
// FoundCable and often added from a worker thread; rows then exist only once DeliverQueuedCalls
// has run the list thread's events, so a check placed before that call sees the old state. The
// fixture's generated firmware folder decides which rows count as updateable. Program state is
// process-wide and is reset around each test. The enumerators are the column indices of a row from
// left to right.
enum Column { kPicture = 0, kKind, kName, kAccess, kSerial, kVersion, kGap, kAvailable };

// A cable as a probe would hand it over: found on a COM port, kind and version known.
std::unique_ptr<SDeviceIdentity> FoundCable(int kind, std::uint32_t version, int comIndex) {
  // comIndex counts from 0, so 0 is shown as COM1; a version keeps its digits in hex, 0x105 being
  // shown as 1.05. Callers pass *FoundCable(...) to AddDevice, and that temporary dies at the end
  // of the statement, before the row is delivered, so the list must not hold on to it.
  auto found = std::make_unique<SDeviceIdentity>();
  found->record.kind = kind;
  found->record.version = version;
  found->record.port.portKind = kPortCom;
  found->record.port.comIndex = comIndex;
  found->firmwareKind = kind;
  return found;
}

// Lets the queued calls of other threads reach the list.
void DeliverQueuedCalls() { QCoreApplication::processEvents(); }

QStringList AccessColumn(const CDeviceListCtrl& list) {
  QStringList texts;
  for (int row = 0; row < list.rowCount(); ++row) texts << list.item(row, kAccess)->text();
  return texts;
}

class DeviceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    testing::ForgetModalActions();
    // Kind 2 has newer firmware than the cables below, kind 1 the same, kind 7 none.
    fwgen::SFolderOptions options;
    options.kinds = {{1, 0x114}, {2, 0x112}};
    firmware.Generate(options);
    list.resize(800, 300);
    list.SetupColumns();
  }
  void TearDown() override {
    // Fails a test whose expected dialog never opened. A test that arms an action to prove that no
    // dialog opens has to call ForgetModalActions itself.
    EXPECT_TRUE(testing::AllModalActionsRan());
    TheApp().ResetForTests();
  }
  // Declared before the list, so the folder outlives it: members are destroyed in reverse order.
  testing::CFirmwareFolder firmware;
  CDeviceListCtrl list;
};

TEST_F(DeviceListTest, RowsFromOtherThreadsArriveAtTheTopNewestFirst) {
  // join() returns only after AddDevice has returned, so the row count of 0 shows that the
  // insertion is queued, not just slow. It also means AddDevice may not wait for this thread,
  // which would block both.
  std::thread([&] { list.AddDevice(*FoundCable(2, 0x105, 0)); }).join();
  EXPECT_EQ(list.rowCount(), 0) << "a probe thread never touches the widget itself";
  DeliverQueuedCalls();
  ASSERT_EQ(AccessColumn(list), QStringList({"COM1 19200 Baud"}));

  // Two more before the UI thread looks: both go in, the later one on top.
  std::thread([&] {
    list.AddDevice(*FoundCable(1, 0x114, 1));
    list.AddDevice(*FoundCable(7, 0x100, 2));
  }).join();
  // One pass handles both insertions in the order they were queued, each at row 0: COM2 pushes
  // COM1 down, then COM3 pushes both.
  DeliverQueuedCalls();
  EXPECT_EQ(AccessColumn(list), QStringList({"COM3 19200 Baud", "COM2 19200 Baud", "COM1 19200 Baud"}));
  for (int row = 0; row < list.rowCount(); ++row) {
    ASSERT_NE(list.DeviceOfRow(row), nullptr);
    EXPECT_EQ(ToQt(list.DeviceOfRow(row)->GetAccessText()), list.item(row, kAccess)->text()) << row;
  }
  // Three rows are numbered 0 to 2, so 3 is the first index past the end.
  EXPECT_EQ(list.DeviceOfRow(3), nullptr);
  EXPECT_EQ(list.DeviceOfRow(-1), nullptr);

  list.DeleteAllRows();
  DeliverQueuedCalls();
  EXPECT_EQ(list.rowCount(), 0);
  std::thread([&] { list.AddDevice(*FoundCable(2, 0x105, 4)); }).join();
  DeliverQueuedCalls();
  EXPECT_EQ(AccessColumn(list), QStringList({"COM5 19200 Baud"})) << "the rows deleted stay deleted";
}

TEST_F(DeviceListTest, TwoProbesThatFindTheSameDeviceAddOneRow) {
  std::vector<std::thread> probes;
  // No events run until all eight are joined, so none of the probes can find an existing row. A
  // duplicate check that only looked at the table when AddDevice is called would let all eight in.
  for (int i = 0; i < 8; ++i) probes.emplace_back([&] { list.AddDevice(*FoundCable(2, 0x105, 0)); });
  for (std::thread& probe : probes) probe.join();
  DeliverQueuedCalls();
  EXPECT_EQ(list.rowCount(), 1);
  list.AddDevice(*FoundCable(2, 0x106, 0));
  DeliverQueuedCalls();
  EXPECT_EQ(list.rowCount(), 2) << "another version is another device";
}

TEST_F(DeviceListTest, RowTextsPictureAndColourInBothLanguages) {
  // The folder holds 1.12 for kind 2 and 1.14 for kind 1. So 1.05 is updateable, while 1.12 and
  // the newer 1.13 stay plain; with -UPD the equal 1.14 becomes updateable too. Kind 7 has no
  // firmware there and stays plain.
  struct Case {
    int kind;
    std::uint32_t version;
    bool updateAll;  // -UPD
    int language;
    const char* kindName;
    const char* versionText;
    const char* available;
    QColor colour;
  } cases[] = {
      {2, 0x105, false, kLanguageGerman, "Heron oder Ibis", "1.05", "1.12", CDeviceListCtrl::kUpdateableColour},
      {2, 0x112, false, kLanguageGerman, "Heron oder Ibis", "1.12", "1.12", CDeviceListCtrl::kPlainColour},
      {2, 0x113, false, kLanguageEnglish, "Heron or Ibis", "1.13", "1.12", CDeviceListCtrl::kPlainColour},
      {1, 0x114, false, kLanguageGerman, "Finch Kabel", "1.14", "1.14", CDeviceListCtrl::kPlainColour},
      {1, 0x114, true, kLanguageGerman, "Finch Kabel", "1.14", "1.14", CDeviceListCtrl::kUpdateableColour},
      {7, 0x100, false, kLanguageGerman, "Wren Kabel", "1.00", "Nicht gefunden", CDeviceListCtrl::kPlainColour},
      {7, 0x100, false, kLanguageEnglish, "Wren Cable", "1.00", "not found", CDeviceListCtrl::kPlainColour},
  };
  const char* accessText[] = {"COM3 19200 Baud", "serial COM3 19200 Baud"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kindName) + " " + c.versionText + (c.updateAll ? " -UPD" : ""));
    // Language and switch are set before the columns and the row are built, since texts and colour
    // are checked without a later refresh.
    TheApp().SetLanguageOffset(c.language);
    const char* args[] = {"tavix", "-UPD"};
    TheApp().SetCommandLine(c.updateAll ? CCommandLine::FromArgs(2, args) : CCommandLine());
    // Has to remove the previous case's row as well, as exactly one row is expected after each
    // AddDevice.
    list.SetupColumns();
    list.AddDevice(*FoundCable(c.kind, c.version, 2));
    DeliverQueuedCalls();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.item(0, kPicture)->text(), c.kindName);
    EXPECT_EQ(list.item(0, kPicture)->data(Qt::DecorationRole).value<QPixmap>().toImage(),
              list.KindPixmap(c.kind).toImage());
    EXPECT_EQ(list.item(0, kKind)->text(), c.kindName);
    // FoundCable sets neither a name nor a serial number, and the dashes stand in for both.
    EXPECT_EQ(list.item(0, kName)->text(), "--------");
    EXPECT_EQ(list.item(0, kAccess)->text(), accessText[c.language == kLanguageEnglish ? 1 : 0]);
    EXPECT_EQ(list.item(0, kSerial)->text(), "--------");
    EXPECT_EQ(list.item(0, kVersion)->text(), c.versionText);
    EXPECT_EQ(list.item(0, kGap)->text(), "");
    EXPECT_EQ(list.item(0, kAvailable)->text(), c.available);
    for (int column = 0; column < CDeviceListCtrl::kColumnCount; ++column) {
      EXPECT_EQ(list.item(0, column)->background().color(), c.colour) << column;
      EXPECT_EQ(list.item(0, column)->textAlignment(), Qt::AlignCenter) << column;
    }
  }
}

TEST_F(DeviceListTest, RefreshRowShowsTheDevicesNewStateFromAnyThread) {
  list.AddDevice(*FoundCable(2, 0x105, 0));
  list.AddDevice(*FoundCable(1, 0x114, 1));
  DeliverQueuedCalls();
  // The later device went in on top, which moved the first one to row 1.
  CDevice* heron = list.DeviceOfRow(1);
  ASSERT_EQ(heron->GetKind(), 2);

  heron->SetBusy(true);
  EXPECT_EQ(list.item(1, kKind)->background().color(), CDeviceListCtrl::kUpdateableColour) << "until refreshed";
  std::thread([&] { list.RefreshRow(1); }).join();
  DeliverQueuedCalls();
  EXPECT_EQ(list.item(1, kKind)->background().color(), CDeviceListCtrl::kBusyColour);
  EXPECT_EQ(list.item(0, kKind)->background().color(), CDeviceListCtrl::kPlainColour) << "the other row";

  heron->SetBusy(false);
  heron->Record().version = 0x112;
  heron->Record().updateAvailable = 0;
  // On the list's own thread the refresh takes effect before the call returns, so no queued call
  // has to be delivered here, unlike after the worker's RefreshRow above.
  list.RefreshRow(1);
  EXPECT_EQ(list.item(1, kVersion)->text(), "1.12");
  EXPECT_EQ(list.item(1, kKind)->background().color(), CDeviceListCtrl::kPlainColour);
  EXPECT_EQ(list.RowOf(heron), 1) << "the row keeps its place";
  EXPECT_EQ(list.RefreshRow(7), 1) << "a row without a device is left alone";
}

// What is drawn: the row being updated shows the busy colour also while it is the
// selected row; a selected row that is not busy shows the selection.
TEST_F(DeviceListTest, TheSelectedRowBeingUpdatedIsPaintedInTheBusyColour) {
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.AddDevice(*FoundCable(1, 0x114, 1));
  list.AddDevice(*FoundCable(2, 0x105, 0));
  DeliverQueuedCalls();
  ASSERT_EQ(list.rowCount(), 2);
  // A point of the cell that no text or picture covers: beside its left border.
  auto paintedAt = [this](int row, int column) {
    // visualItemRect gives viewport coordinates, so the viewport is grabbed rather than the whole
    // list, whose header would shift the points.
    const QImage shot = list.viewport()->grab().toImage();
    const QRect cell = list.visualItemRect(list.item(row, column));
    return shot.pixelColor(cell.left() + 1, cell.center().y());
  };
  // Row 0 is the updateable cable and row 1 the plain one, so the busy colour is checked over
  // both.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    list.selectRow(row);
    list.DeviceOfRow(row)->SetBusy(true);
    list.RefreshRow(row);
    // Not column 0: the current cell has the focus frame drawn on its border.
    for (int column : {kName, kGap, kAvailable}) {
      EXPECT_EQ(paintedAt(row, column), CDeviceListCtrl::kBusyColour) << column;
    }
    list.DeviceOfRow(row)->SetBusy(false);
    list.RefreshRow(row);
    EXPECT_NE(paintedAt(row, kGap), CDeviceListCtrl::kBusyColour);
    EXPECT_NE(paintedAt(row, kGap), list.item(row, kGap)->background().color()) << "the selection shows";
  }
}

// Double-clicks the middle of a row.
void DoubleClickRow(CDeviceListCtrl& list, int row) {
  QRect cell = list.visualItemRect(list.item(row, kName));
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

TEST_F(DeviceListTest, DoubleClickShowsTheVersionsTheDeviceLacks) {
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  list.AddDevice(*FoundCable(2, 0x105, 0));  // row 2: 1.06 to 1.12 are new to it
  list.AddDevice(*FoundCable(1, 0x114, 1));  // row 1: runs the catalogue's version
  list.AddDevice(*FoundCable(2, 0x110, 2));  // row 0: will be busy
  DeliverQueuedCalls();
  ASSERT_EQ(list.rowCount(), 3);

  QStringList lines;
  // Armed before the click, as the dialog runs inside it: the click returns only after this action
  // has pressed ok, and lines is filled by then.
  testing::WhenModal("tavix::CVersionTextDlg", [&lines](QWidget* w) {
    QListWidget* shown = w->findChild<QListWidget*>("lines");
    for (int i = 0; i < shown->count(); ++i) lines << shown->item(i)->text();
    QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  DoubleClickRow(list, 2);
  ASSERT_FALSE(lines.isEmpty());
  const QString text = lines.join("|");
  EXPECT_TRUE(text.contains("1.12")) << text.toStdString();
  EXPECT_TRUE(text.contains("1.06"));
  EXPECT_FALSE(text.contains("1.05")) << "the device has that one";

  // Neither a device without newer versions, nor one being updated, nor the empty
  // space below the rows opens the dialog.
  int opened = 0;
  testing::WhenModal("tavix::CVersionTextDlg", [&opened](QWidget* w) {
    ++opened;
    QTest::mouseClick(w->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  DoubleClickRow(list, 1);
  // Row 0 runs 1.10 and lacks versions up to 1.12, so being busy is the only thing that keeps its
  // dialog shut.
  list.DeviceOfRow(0)->SetBusy(true);
  DoubleClickRow(list, 0);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.viewport()->height() - 5));
  EXPECT_EQ(opened, 0);
  // The action was meant to stay unused; left armed, it would fail the check in TearDown.
  testing::ForgetModalActions();
}

}  // namespace
}  // namespace tavix
