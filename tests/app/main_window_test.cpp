// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "app/device_list_ctrl.h"
#include "app/dialog_units.h"
#include "app/main_window.h"
#include "app/text_progress_ctrl.h"
#include "core/service_password.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "firmware/firmware_folder.h"
#include "tests/app/qt_environment.h"
#include "tests/app/window_test.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"
#include "lan/lan_answer.h"
#include "session/current_device.h"

namespace tavix {
namespace {

// Records the firmware commands that got through their questions.
class CRecordingMainDlg : public CMainDlg {
 public:
  using CMainDlg::CMainDlg;
  // Modes in the order they arrived. Tests compare the whole vector, so a surplus, missing or
  // swapped run fails as well as a wrong mode.
  std::vector<int> updates;

 protected:
  // Replaces the update itself with a note of its mode, so a command's checks and questions run
  // for real while nothing is sent to a device.
  void RunUpdate(UpdateMode mode) override { updates.push_back(mode); }
};

// Searches the whole tree below the parent by object name and type. A miss is only a non-fatal
// failure, since a fatal assertion needs a void function; the null pointer still goes back to the
// caller.
template <typename T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Push buttons, check boxes and radio buttons share the first branch through their common base
// class. A widget of another kind, such as the list or the progress bar, gives an empty string,
// which matches the empty captions in kControls.
QString Caption(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  return {};
}

// Supplies the set-up shared by the tests below, including the message recorder they use as
// "messages".
class MainWindowTest : public testing::TWindowTest<> {};

// The list as the window shows it: more rows than fit bring a vertical scroll bar but
// never a horizontal one, and each column's title and "not found" text fit unelided.
TEST_F(MainWindowTest, TheListsColumnsFitTheirTextsAndTheList) {
  for (int language : {kLanguageGerman, kLanguageEnglish}) {
    SCOPED_TRACE(language);
    // Set before the window is built, so that its columns are sized for the texts of this
    // language.
    TheApp().SetLanguageOffset(language);
    CMainDlg window;
    window.show();
    // Scroll bar visibility and viewport width mean something only once the window is on screen
    // and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CDeviceListCtrl& list = window.DeviceList();
    // Nine rows that differ only in their port index, 0 to 8, which is enough to overflow the
    // list's height.
    for (int com = 0; com < 9; ++com) {
      SDeviceIdentity found;
      found.record.kind = 7;
      found.record.version = 0x105;
      found.record.port.portKind = kPortCom;
      found.record.port.comIndex = com;
      found.firmwareKind = 7;
      list.AddDevice(found);
    }
    // Polls with the event loop running, for up to ten seconds, so rows that arrive through events
    // are counted too.
    ASSERT_TRUE(QTest::qWaitFor([&list] { return list.rowCount() == 9; }, 10000));
    // Lets layout events still pending after the last row run before the scroll bars are examined.
    QApplication::processEvents();
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
    int columns = 0;
    for (int column = 0; column < list.columnCount(); ++column) columns += list.columnWidth(column);
    // The viewport excludes the vertical scroll bar, so the columns must fit into the width that
    // remains beside it.
    EXPECT_LE(columns, list.viewport()->width());
    const QFontMetrics cells(list.font());
    const QFontMetrics headers(list.horizontalHeader()->font());
    // Starts at 1 because column 0 has an empty header title.
    for (int column = 1; column < list.columnCount(); ++column) {
      const QString title = list.horizontalHeaderItem(column)->text();
      // The title is measured with the header's font and the cell text further down with the
      // list's own, as the two may differ.
      EXPECT_LE(headers.horizontalAdvance(title), list.columnWidth(column)) << title.toStdString();
      // The item view's text margin, as its style lays the text out.
      const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
      // Row 0 can stand for the others, which were filled from the same values apart from the
      // port.
      const QString text = list.item(0, column)->text();
      // elidedText returns its input unchanged when it fits, so equality means nothing was cut.
      // With a focus margin of 2 pixels, for instance, 2 * (2 + 1) = 6 pixels are taken off the
      // column width first.
      EXPECT_EQ(cells.elidedText(text, Qt::ElideRight, list.columnWidth(column) - margin), text) << text.toStdString();
    }
    EXPECT_EQ(list.item(0, 7)->text().toStdString(), LoadText(text_ids::kNotFound));
  }
}

// The about box's Info: the program's own version file, one folder above the firmware.
TEST_F(MainWindowTest, TheAboutBoxInfoShowsTheProgramsVersionHistory) {
  testing::CTempDir dir;
  // Writing a file into BS creates the folder that is then set as the firmware directory; the
  // file's content plays no part.
  dir.Write("BS/README", "");
  dir.Write("Version.txt", "Version 1.12\nDatum: 01.02.2024\n=====\n- neu\n=====\n");
  SetFirmwareDirectory(dir.File("BS"));
  CMainDlg window;
  QStringList shown;
  // Handlers are registered before the action is triggered, because the trigger returns only after
  // the modal dialogs have closed. They follow the path of the user: about box, viewer, then the
  // about box again.
  testing::WhenModal("tavix::CAboutDlg", [](QWidget* about) {
    QTest::mouseClick(about->findChild<QPushButton*>("info"), Qt::LeftButton);
  });
  testing::WhenModal("tavix::CVersionTextDlg", [&shown](QWidget* viewer) {
    auto* list = viewer->findChild<QListWidget*>("lines");
    // The lines are copied while the viewer is still open; its widgets cannot be relied on after
    // it closes.
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    QTest::mouseClick(viewer->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  // Closing the viewer leaves the about box open as the modal window once more, so it needs a
  // second handler to end it.
  testing::WhenModal("tavix::CAboutDlg", [](QWidget* about) {
    QTest::mouseClick(about->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  auto* about = window.findChild<QAction*>("about");
  ASSERT_NE(about, nullptr);
  about->trigger();
  // The directory is a global setting, so it is reset before the temporary folder it points into
  // goes away.
  SetFirmwareDirectory("");
  // The heading and the date line of the file come out joined: "Version 1.12" and "Datum:
  // 01.02.2024" become one entry.
  EXPECT_TRUE(shown.contains("V 1.12 - 01.02.2024")) << shown.join("|").toStdString();
  EXPECT_TRUE(shown.contains("- neu")) << shown.join("|").toStdString();
}

// One control's expected place and texts. The name is its Qt object name, the rectangle is in
// dialog units relative to the client area, and tip is the id of its tooltip text.
struct ControlCase {
  const char* name;
  int x, y, width, height;
  const char* german;
  const char* english;
  int tip;
};

// Rectangles must agree with the 506 by 289 client size checked below. The list ends at 7 + 492 =
// 499, as does the exit button at 432 + 67, leaving a margin of 7 on the right; the progress bar
// ends at 269 + 17 = 286.
const ControlCase kControls[] = {
    {"searchPath", 7, 10, 36, 8, "Suchpfad", "Search path", 1107},
    {"serial", 49, 10, 35, 10, "Seriell", "Serial", 1103},
    {"usb", 49, 19, 31, 10, "USB", "USB", 1104},
    {"lan", 49, 28, 30, 10, "LAN", "LAN", 1102},
    {"search", 86, 7, 67, 31, "Suchen", "Search", 1106},
    {"update", 155, 7, 67, 14, "Update", "Update", 1109},
    {"updateWithDefaults", 224, 7, 67, 14, "Update mit WE", "Update and FD", 1110},
    {"bootstrap", 293, 7, 67, 14, "Bootstrap", "Bootstrap", 1111},
    {"factoryDefaults", 362, 7, 67, 14, "Werkseinstellungen", "Factory defaults", 1117},
    {"parameterize", 155, 23, 67, 14, "Parametrieren", "Parameterize", 1114},
    {"ppiBootOff", 224, 23, 67, 14, "PPI Boot aus", "PPI Boot off", 1113},
    {"emergencyLoader", 293, 23, 67, 14, "Not-Lader", "Emergency-Loader", 1116},
    {"tuning", 362, 23, 67, 14, "Tuning", "Tuning", 1115},
    {"exit", 432, 7, 67, 31, "Beenden", "Exit", 1108},
    {"deviceList", 7, 43, 492, 225, "", "", 1101},
    {"progress", 7, 269, 492, 17, "", "", 1105},
};

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
  CMainDlg window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Dialog units scale with the font, so the expected pixels are derived from the window's own
  // font instead of being fixed numbers.
  CDialogUnits units(window.font());
  QWidget* client = Child<QWidget>(&window, "client");
  EXPECT_EQ(client->size(), QSize(units.X(506), units.Y(289)));
  for (const ControlCase& c : kControls) {
    QWidget* control = Child<QWidget>(&window, c.name);
    // geometry() is relative to the parent, so the rectangle comparison holds only if the control
    // sits directly in the client widget.
    EXPECT_EQ(control->parentWidget(), client) << c.name;
    EXPECT_EQ(control->geometry(), units.Rect(c.x, c.y, c.width, c.height)) << c.name;
  }
  EXPECT_EQ(window.width(), client->width()) << "the window is as wide as its client area";
  // The menu bar lies above the client area and adds its height; width() and height() leave out
  // the window manager's frame.
  EXPECT_EQ(window.height(), client->height() + Child<QMenuBar>(&window, "menuBar")->height());
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed frame, as a dialog has";
}

TEST_F(MainWindowTest, CaptionsTooltipsAndMenuInBothLanguages) {
  struct Language {
    int offset;
    const char* configuration;
    const char* help;
    const char* about;
    const char* windowTip;
    const char* exitTip;
    QStringList columns;
  } languages[] = {
      {kLanguageGerman, "Konfiguration", "&Hilfe", "Inf&o über TAVIX...",
       "TAVIX - Tavix zum Updaten und Konfigurieren von S7-Schnittstellenkabeln", "Beendet diese Applikation",
       {"", "Typ", "Name", "Zugriff", "Seriennr.", "Version", ".", "Diskette"}},
      {kLanguageEnglish, "Configuration", "&Help", "Ab&out TAVIX...",
       "TAVIX - Tavix for the Update and Configuration of S7-Interface Cables", "Exit this Application",
       {"", "Type", "Name", "Access", "Serial No.", "Version", ".", "Disc"}},
  };
  for (const Language& l : languages) {
    // The window is built anew after each switch, so this covers texts loaded at construction.
    // Relabelling an open window is tested separately further down.
    TheApp().SetLanguageOffset(l.offset);
    CMainDlg window;
    EXPECT_EQ(window.windowTitle(), "Tavix");
    EXPECT_EQ(window.toolTip(), l.windowTip);
    for (const ControlCase& c : kControls) {
      QWidget* control = Child<QWidget>(&window, c.name);
      EXPECT_EQ(Caption(control), l.offset == kLanguageGerman ? c.german : c.english) << c.name;
      EXPECT_EQ(control->toolTip().toStdString(), LoadTextFor(c.tip, l.offset)) << c.name;
      // Without this, a text missing from the catalogue could leave both sides of the comparison
      // above empty and still pass.
      EXPECT_FALSE(control->toolTip().isEmpty()) << c.name;
    }
    EXPECT_EQ(Child<QPushButton>(&window, "exit")->toolTip(), l.exitTip);
    for (const ControlCase& c : kControls) {
      QWidget* control = Child<QWidget>(&window, c.name);
      // The list and the progress bar have no caption to cut off and are skipped.
      if (!Caption(control).isEmpty()) {
        EXPECT_LE(control->sizeHint().width(), control->width()) << "caption cut off: " << c.name;
      }
    }

    QMenuBar* menuBar = Child<QMenuBar>(&window, "menuBar");
    ASSERT_EQ(menuBar->actions().size(), 3);
    EXPECT_EQ(menuBar->actions()[0]->text(), l.configuration);
    // "Update all" (its texts: FleetWindowTest).
    EXPECT_EQ(menuBar->actions()[1]->objectName(), "updateAll");
    // The recovery of a cable the list cannot show (RecoverWindowTest).
    EXPECT_EQ(menuBar->actions()[2]->objectName(), "recover");
    EXPECT_EQ(menuBar->actions()[2]->text().toStdString(),
              l.offset == kLanguageGerman ? "Kabel wiederherstellen..." : "Recover a cable...");
    // The question mark menu is a corner widget and not an action of the menu bar, which is why it
    // is missing from the count of three above.
    auto* helpButton = qobject_cast<QToolButton*>(menuBar->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(helpButton, nullptr);
    EXPECT_EQ(helpButton->text(), "?");
    ASSERT_EQ(helpButton->menu()->actions().size(), 3);
    EXPECT_EQ(helpButton->menu()->actions()[0]->text(), l.help);
    EXPECT_EQ(helpButton->menu()->actions()[1]->text(), l.about);
    EXPECT_EQ(helpButton->menu()->actions()[2]->objectName(), "updateHistory");

    CDeviceListCtrl& list = window.DeviceList();
    QStringList columns;
    for (int i = 0; i < list.columnCount(); ++i) columns << list.horizontalHeaderItem(i)->text();
    EXPECT_EQ(columns, l.columns);
    // The stored title of column 0 differs from its header text, which the list of columns above
    // expects to be empty.
    EXPECT_EQ(list.ColumnTitle(0), "_") << "loaded, not shown";
  }
}

TEST_F(MainWindowTest, StartState) {
  // The boxes take their first state from these settings, so they are set before the window
  // exists. Only one is on, which shows up boxes that are mixed up.
  TheApp().lan = 0;
  TheApp().usb = 1;
  TheApp().serial = 0;
  CMainDlg window;
  struct Case {
    const char* name;
    bool enabled;
  } cases[] = {{"search", true},          {"exit", true},          {"serial", true},
               {"usb", true},             {"lan", true},           {"update", false},
               {"updateWithDefaults", false}, {"bootstrap", false}, {"factoryDefaults", false},
               {"parameterize", false},   {"ppiBootOff", true},    {"emergencyLoader", false},
               {"tuning", false}};
  for (const Case& c : cases) EXPECT_EQ(Child<QWidget>(&window, c.name)->isEnabled(), c.enabled) << c.name;
  EXPECT_TRUE(Child<QPushButton>(&window, "exit")->isDefault());
  EXPECT_FALSE(Child<QCheckBox>(&window, "lan")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(&window, "usb")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(&window, "serial")->isChecked());
  // The window is never shown here, so isVisible() would be false for any child. isHidden() tells
  // whether the bar itself was hidden.
  EXPECT_TRUE(window.ProgressBar().isHidden());
  EXPECT_EQ(window.ProgressBar().BarColour(), QColor(0, 255, 0));
  EXPECT_EQ(window.DeviceList().columnCount(), 8);
  EXPECT_EQ(window.DeviceList().rowCount(), 0);
  EXPECT_EQ(window.DeviceList().iconSize(), QSize(48, 48));
  int columns = 0;
  for (int i = 0; i < window.DeviceList().columnCount(); ++i) columns += window.DeviceList().columnWidth(i);
  EXPECT_LE(columns, window.DeviceList().viewport()->width()) << "the columns fit the list";
  // Multiplies before dividing, as integer division of 95 by 100 would give 0. For a viewport of
  // 800 pixels the columns must total between 760 and 800.
  EXPECT_GE(columns, window.DeviceList().viewport()->width() * 95 / 100) << "and fill it";
}

TEST_F(MainWindowTest, TooltipsShowOnDisabledControls) {
  CMainDlg window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const char* name : {"update", "tuning"}) {
    QWidget* control = Child<QWidget>(&window, name);
    ASSERT_FALSE(control->isEnabled());
    // Removes the tooltip left by the previous round, which could otherwise be taken for the new
    // one.
    QToolTip::hideText();
    // Moves away first, so that the next move really enters the control and starts the tooltip
    // delay.
    QTest::mouseMove(&window, QPoint(0, 0));
    QTest::mouseMove(control, control->rect().center());
    // The text is compared as well as the visibility, so a tooltip of the window or of a neighbour
    // does not count.
    bool shown = QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == control->toolTip(); },
                                 20000);
    EXPECT_TRUE(shown) << name;
  }
  QToolTip::hideText();
}

TEST_F(MainWindowTest, CheckBoxClickStoresOnlyThatTransportInTheSettings) {
  TheApp().lan = 0;
  TheApp().usb = 0;
  TheApp().serial = 1;
  CMainDlg window;
  // A box changed without a click reaches the flags at the next click, not the setting.
  Child<QCheckBox>(&window, "usb")->setChecked(true);
  // The click reads all three boxes into the window's search flags but stores only LAN in the
  // settings. USB therefore ends as 1 in the window and stays 0 in the application.
  QTest::mouseClick(Child<QCheckBox>(&window, "lan"), Qt::LeftButton);
  EXPECT_EQ(window.SearchLan(), 1);
  EXPECT_EQ(window.SearchUsb(), 1);
  EXPECT_EQ(window.SearchSerial(), 1);
  EXPECT_EQ(TheApp().lan, 1);
  EXPECT_EQ(TheApp().usb, 0);
  QTest::mouseClick(Child<QCheckBox>(&window, "serial"), Qt::LeftButton);
  EXPECT_EQ(TheApp().serial, 0);
  EXPECT_EQ(window.SearchSerial(), 0);
}

TEST_F(MainWindowTest, ExitReadsTheBoxesAndEndsWithOk) {
  CMainDlg window;
  // setChecked is no click, so the window's flag can follow only when the exit path reads the
  // boxes.
  Child<QCheckBox>(&window, "serial")->setChecked(false);
  // Enter on a control that is no push button presses the default button, Exit.
  testing::WhenModal("tavix::CMainDlg",
                     [](QWidget* w) { QTest::keyClick(Child<QCheckBox>(w, "usb"), Qt::Key_Return); });
  // exec() blocks until the handler's key press closes the dialog.
  EXPECT_EQ(window.exec(), QDialog::Accepted);
  EXPECT_EQ(window.SearchSerial(), 0);
  CMainDlg escaped;
  testing::WhenModal("tavix::CMainDlg", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(escaped.exec(), QDialog::Rejected);
}

TEST_F(MainWindowTest, SearchWithoutATransportShowsMessage1903) {
  // Refusal is expected only when all three are 0; each transport is also tried alone.
  struct Case {
    int lan, usb, serial;
    bool refused;
  } cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, 0, 1, false}};
  for (const Case& c : cases) {
    TheApp().lan = c.lan;
    TheApp().usb = c.usb;
    TheApp().serial = c.serial;
    CMainDlg window;
    LanAnswer answer{};
    // Plants an old answer, so that an empty collection afterwards shows that the search cleared
    // it.
    SharedLanAnswers().Add(answer);
    // The recorder keeps its messages across the cases, so only the increase is compared.
    std::size_t before = messages.Shown().size();
    window.OnSearch();
    EXPECT_TRUE(SharedLanAnswers().All().empty()) << "emptied first, refused or not";
    EXPECT_EQ(messages.Shown().size(), before + (c.refused ? 1 : 0));
    if (c.refused) {
      EXPECT_EQ(messages.Shown().back().text, "Keine einzige Schnittstelle zur Suche ausgewählt.");
    }
  }
}

// Chooses a language in the dialog the menu opens.
void ChooseLanguage(const char* radio, const char* button) {
  // The handler runs after this function has returned, so both pointers are captured by value.
  // They must point to text that lives until then, such as string literals.
  testing::WhenModal("tavix::CLanguageDlg", [radio, button](QWidget* w) {
    QTest::mouseClick(Child<QRadioButton>(w, radio), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(w, button), Qt::LeftButton);
  });
}

TEST_F(MainWindowTest, LanguageChangeRelabelsEverythingAndDisablesTheDeviceButtons) {
  CMainDlg window;
  // Brings the commands into a state with device buttons enabled, without a real search;
  // ApplyCommandStates then carries that state over to the widgets.
  window.Commands().SearchWithoutCandidates();
  window.ApplyCommandStates();
  ASSERT_TRUE(Child<QWidget>(&window, "parameterize")->isEnabled());
  // Kept for the whole test, so the same action has to survive a language change and be relabelled
  // in place.
  QAction* configuration = Child<QMenuBar>(&window, "menuBar")->actions()[0];

  ChooseLanguage("english", "cancel");
  configuration->trigger();
  EXPECT_EQ(TheApp().LanguageOffset(), kLanguageGerman);
  EXPECT_EQ(Child<QPushButton>(&window, "search")->text(), "Suchen");
  EXPECT_TRUE(Child<QWidget>(&window, "parameterize")->isEnabled()) << "cancel changes nothing";

  ChooseLanguage("english", "ok");
  configuration->trigger();
  EXPECT_EQ(TheApp().LanguageOffset(), kLanguageEnglish);
  for (const ControlCase& c : kControls) EXPECT_EQ(Caption(Child<QWidget>(&window, c.name)), c.english) << c.name;
  EXPECT_EQ(configuration->text(), "Configuration");
  EXPECT_EQ(window.DeviceList().horizontalHeaderItem(7)->text(), "Disc");
  EXPECT_EQ(window.toolTip(), "TAVIX - Tavix for the Update and Configuration of S7-Interface Cables");
  // PPI Boot off is in this list although it stays enabled when a row is merely deselected, as the
  // last test shows.
  for (const char* name : {"update", "updateWithDefaults", "bootstrap", "ppiBootOff", "parameterize",
                           "factoryDefaults", "tuning"}) {
    EXPECT_FALSE(Child<QWidget>(&window, name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Child<QWidget>(&window, "search")->isEnabled());
  EXPECT_TRUE(Child<QWidget>(&window, "emergencyLoader")->isEnabled()) << "not touched by a language change";

  ChooseLanguage("german", "ok");
  configuration->trigger();
  for (const ControlCase& c : kControls) EXPECT_EQ(Caption(Child<QWidget>(&window, c.name)), c.german) << c.name;
}

TEST_F(MainWindowTest, HelpOpensThePageOfTheLanguage) {
  CMainDlg window;
  window.show();
  QApplication::setActiveWindow(&window);
  // F1 reaches the window's help only while the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  std::vector<QUrl> opened;
  // Collects the addresses and reports success, so no browser starts during the test.
  window.SetUrlOpener([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    int offset;
    bool helpKey;
    // The offset 1000 belongs to neither language: the menu then opens nothing, whereas F1 falls
    // back to the English page.
    const char* page;  // nullptr: nothing opens
  } cases[] = {{kLanguageGerman, false, "TAVIXD.html"}, {kLanguageEnglish, false, "TAVIXE.html"},
               {1000, false, nullptr},                   {kLanguageGerman, true, "TAVIXD.html"},
               {kLanguageEnglish, true, "TAVIXE.html"},  {1000, true, "TAVIXE.html"}};
  for (const Case& c : cases) {
    // The window stays the same for all cases, so the page must be chosen from the language at the
    // moment of the request.
    TheApp().SetLanguageOffset(c.offset);
    opened.clear();
    if (c.helpKey) {
      QTest::keyClick(&window, Qt::Key_F1);
    } else {
      Child<QMenu>(&window, "helpMenu")->actions()[0]->trigger();
    }
    if (!c.page) {
      EXPECT_TRUE(opened.empty()) << c.offset;
      continue;
    }
    ASSERT_EQ(opened.size(), 1u) << c.offset << " " << c.helpKey;
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QString("help/") + c.page)) << opened[0].toString().toStdString();
  }
}

TEST_F(MainWindowTest, TheHelpPagesAreBesideTheProgramAfterTheBuild) {
  for (const char* page : {"TAVIXD.html", "TAVIXE.html"}) {
    // Looks in the build tree, so the test depends on the build having copied the pages there.
    QString path = QString(TAVIX_BINARY_DIR) + "/app/help/" + page;
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  }
}

TEST_F(MainWindowTest, AboutIsReachableFromTheQuestionMarkMenu) {
  TheApp().SetLanguageOffset(kLanguageEnglish);
  CMainDlg window;
  QString title;
  testing::WhenModal("tavix::CAboutDlg", [&title](QWidget* w) {
    title = w->windowTitle();
    QTest::mouseClick(Child<QPushButton>(w, "ok"), Qt::LeftButton);
  });
  Child<QMenu>(&window, "helpMenu")->actions()[1]->trigger();
  EXPECT_EQ(title, "Info about TAVIX");
}

// Answers the password dialog with a text, or cancels it (nullptr).
void TypePassword(const char* password) {
  testing::WhenModal("tavix::CPasswordDlg", [password](QWidget* w) {
    // Null and empty differ: null presses Cancel, while an empty string types nothing and still
    // confirms with OK.
    if (!password) {
      QTest::mouseClick(Child<QPushButton>(w, "cancel"), Qt::LeftButton);
      return;
    }
    QTest::keyClicks(Child<QLineEdit>(w, "password"), password);
    QTest::mouseClick(Child<QPushButton>(w, "ok"), Qt::LeftButton);
  });
}

TEST_F(MainWindowTest, BootstrapNeedsTheServicePasswordAndAYes) {
  struct Case {
    const char* what;
    const char* password;
    MsgResult answer;
    // The question comes only after the password has been accepted, so a rejected or cancelled
    // password expects neither a question nor a run.
    bool asked;
    bool runs;
  } cases[] = {
      {"right password, yes", "59034", MsgResult::kYes, true, true},
      {"right password, no", "59034", MsgResult::kNo, true, false},
      {"wrong password", "59035", MsgResult::kYes, false, false},
      {"empty password", "", MsgResult::kYes, false, false},
      {"cancelled", nullptr, MsgResult::kYes, false, false},
  };
  for (const Case& c : cases) {
    CRecordingMainDlg window;
    // A fresh recorder for each case, so the counts start at zero and an unused answer cannot
    // reach the next case.
    testing::CMessageRecorder questions;
    TheApp().SetMessageSink(&questions);
    // Yes is queued for the failing passwords too, so it is the password and not the answer that
    // stops them.
    questions.QueueAnswer(c.answer);
    TypePassword(c.password);
    window.OnBootstrap();
    EXPECT_EQ(questions.Shown().size(), c.asked ? 1u : 0u) << c.what;
    if (c.asked) {
      EXPECT_EQ(questions.Shown()[0].text,
                "Wollen Sie wirklich das Gerät auf Urzustand setzen einschließlich NOT-Loader und Konfiguration "
                "löschen  ?")
          << c.what;
      EXPECT_EQ(questions.Shown()[0].buttons, MsgButtons::kYesNo);
    }
    // Mode 5 is what bootstrap passes to RunUpdate.
    EXPECT_EQ(window.updates, c.runs ? std::vector<int>{5} : std::vector<int>{}) << c.what;
  }
}

TEST_F(MainWindowTest, BootstrapTakesTheServicePasswordFromTheSettings) {
  // Written to the settings before either attempt; the password asked for afterwards must be this
  // one.
  SetServicePassword(TheApp().SettingsFile(), "Wartung7");
  CRecordingMainDlg window;
  TypePassword("59034");
  window.OnBootstrap();
  EXPECT_TRUE(window.updates.empty()) << "the default no longer opens it";
  TypePassword("Wartung7");
  // No answer is queued here, so the expected run relies on the recorder's reply to an unqueued
  // question counting as consent.
  window.OnBootstrap();
  EXPECT_EQ(window.updates, std::vector<int>{5});
}

TEST_F(MainWindowTest, UpdateCommandsRunTheirModes) {
  CRecordingMainDlg window;
  window.OnUpdate();
  messages.QueueAnswer(MsgResult::kNo);
  window.OnUpdateWithDefaults();
  messages.QueueAnswer(MsgResult::kYes);
  window.OnUpdateWithDefaults();
  // The plain update runs mode 3 without asking. The refused update with defaults adds nothing and
  // the confirmed one adds mode 4, so three calls leave two runs and two questions.
  EXPECT_EQ(window.updates, (std::vector<int>{3, 4}));
  ASSERT_EQ(messages.Shown().size(), 2u);
  EXPECT_EQ(messages.Shown()[0].text,
            "Wollen Sie wirklich das Gerät aktualisieren, zusätzlich wird der Konfigurationsspeicher auf "
            "Default-Werte gesetzt ?");
}

TEST_F(MainWindowTest, ClosingDuringAnUpdateWaitsForItsEnd) {
  CMainDlg window;
  window.show();
  window.SetUpdateRunning(true);
  QAction* configuration = Child<QMenuBar>(&window, "menuBar")->actions()[0];
  EXPECT_FALSE(configuration->isEnabled()) << "a language change would delete the row being updated";
  // The request to close is remembered rather than dropped: the window stays while the update
  // runs, and ending the update closes it with the result Rejected.
  window.reject();
  EXPECT_TRUE(window.isVisible());
  window.SetUpdateRunning(false);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_TRUE(configuration->isEnabled());
}

TEST_F(MainWindowTest, DeselectingARowDisablesTheDeviceButtons) {
  CMainDlg window;
  window.Commands().SearchWithoutCandidates();
  // Puts the commands into a selected-row state directly, without adding a row to the list.
  window.Commands().RowSelected({2, true, false}, false);
  // Commands() only holds the states; the buttons change when they are applied.
  window.ApplyCommandStates();
  ASSERT_TRUE(Child<QWidget>(&window, "update")->isEnabled());
  // Emits the list's signal by hand, with false for deselected, so the window's handler is tested
  // although the list is empty. No ApplyCommandStates follows, as the handler must update the
  // buttons itself.
  emit window.DeviceList().RowSelectionChanged(0, false);
  for (const char* name : {"update", "updateWithDefaults", "bootstrap", "parameterize", "factoryDefaults", "tuning"}) {
    EXPECT_FALSE(Child<QWidget>(&window, name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Child<QWidget>(&window, "ppiBootOff")->isEnabled());
  EXPECT_TRUE(Child<QWidget>(&window, "emergencyLoader")->isEnabled());
  // Deselecting also clears the shared current device, so later commands find none chosen.
  EXPECT_EQ(CurrentDevice(), nullptr);
}

}  // namespace
}  // namespace tavix
