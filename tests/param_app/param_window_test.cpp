// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter dialogs against simulated adapters: Parameterize from the main window
// for kinds 2, 3 and 4 changes a field and OK puts it into the adapter; the TeleService
// switch's states; the tabs a device shows; Cancel; a failed save among good ones.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/main_window.h"
#include "app/modem_page.h"
#include "app/net_page.h"
#include "app/param_choice_dlg.h"
#include "app/param_dlg.h"
#include "app/ts_switch_dlg.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/current_device.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/window_test.h"
#include "tests/support/recorders.h"

namespace tavix {
namespace {

// Drives the parameter dialogs like a user does and then looks into the simulated adapter to see
// what arrived. The fixture starts a cable, builds the matching device record and presses buttons
// by object name. Tests judge the outcome by the number of saves per area, by the bytes of an
// area's payload and by the message texts. The area codes here are the keys for both the counts
// and the payloads. Actions for modal dialogs, and faults meant for a save, have to be set up
// before the click or call that needs them.
constexpr std::uint8_t kModemArea = 0x02;
constexpr std::uint8_t kSerialArea = 0x04;
constexpr std::uint8_t kNetworkArea = 0x06;
constexpr std::uint8_t kAccessArea = 0x08;
constexpr std::uint8_t kMailArea = 0x7C;

// Owns the simulated cable and the device for one test. A test that runs several cases stops the
// cable at the end of each pass, because Start puts a new cable and a new device in place of the
// old ones.
class ParamWindowTest : public testing::TWindowTest<> {
 protected:
  // The current device is a raw pointer into this fixture's device, so it is cleared while that
  // object still exists. The cable is null in a test that never called Start, such as the LAN one.
  // The base class comes last.
  void TearDown() override {
    SetCurrentDevice(nullptr);
    if (cable) cable->Stop();
    TWindowTest::TearDown();
  }

  // The adapter on COM1 and the device a search would have found there.
  sim::CSimCable& Start(sim::CableConfig config) {
    cable = std::make_unique<sim::CSimCable>(config);
    std::string error;
    EXPECT_TRUE(cable->Start(&error)) << error;
    // Entry 0 of the port table leads to the simulated cable's device path. The device record
    // below must name the same index in comIndex, or it would point at a port that is not in the
    // table.
    TheApp().SetSerialPorts(CSerialPortTable({{0, cable->DevicePath()}}, {}));
    device = CreateDeviceOfKind(config.kind);
    device->Record().kind = config.kind;
    device->Record().port.portKind = kPortCom;
    device->Record().port.comIndex = 0;
    device->Record().port.baudRate = 19200;
    return *cable;
  }

  // Fills the function record with 0xFF and sets only byte 0, the TeleService state. The default
  // 0xAA means switched on, which leaves the parameterize button of the switch dialog enabled; the
  // switch tests pass other states.
  static sim::CableConfig Adapter(int kind, std::uint8_t teleService = 0xAA) {
    sim::CableConfig config;
    config.kind = kind;
    config.version = kind == 1 ? 0x205 : 0x105;
    sim::FunctionRecord record{};
    record.fill(0xFF);
    record[0] = teleService;
    config.functionParameters = record;
    return config;
  }

  // Checks that the button exists and is enabled before clicking, since a disabled button ignores
  // the click and the test would fail later for no visible reason. A failed ASSERT leaves only
  // this function; the calling test runs on.
  static void Click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }

  int Saves(std::uint8_t area) const {
    // The records are held in a local so that find and end refer to the same map. An area without
    // an entry was never saved and counts as 0.
    const sim::AreaRecords areas = cable->Areas();
    auto it = areas.saves.find(area);
    return it == areas.saves.end() ? 0 : it->second;
  }

  std::unique_ptr<sim::CSimCable> cable;
  std::unique_ptr<CDevice> device;
};

// Walks the whole way from the main window to the adapter's memory. Kind 2 passes through two more
// dialogs before the parameter dialog; kinds 3 and 4 reach it directly.
TEST_F(ParamWindowTest, ParameterizeChangesOneFieldAndOkPutsItIntoTheAdapter) {
  struct Case {
    int kind;
    bool choice;  // kind 2 asks first and goes through the TeleService switch
    const char* field;
    const char* value;
  };
  const Case cases[] = {{2, true, "address", "12"}, {3, false, "redialCount", "7"}, {4, false, "address", "21"}};
  for (const Case& c : cases) {
    Start(Adapter(c.kind));
    CMainDlg window;
    SetCurrentDevice(device.get());
    messages.Clear();
    if (c.choice) {
      // These actions are registered before OnParameterize, because that call does not come back
      // until its modal dialogs have closed. Each one presses the button that leads to the next
      // dialog.
      testing::WhenModal("tavix::CParamChoiceDlg", [](QWidget* dialog) { Click(dialog, "secondChoice"); });
      testing::WhenModal("tavix::CTsSwitchDlg", [](QWidget* dialog) { Click(dialog, "parameterize"); });
    }
    QString tabs;
    testing::WhenModal("tavix::CParamDlg", [&](QWidget* dialog) {
      auto* tabWidget = dialog->findChild<QTabWidget*>("tabs");
      for (int i = 0; i < tabWidget->count(); ++i) tabs += tabWidget->tabText(i) + "|";
      // The field name picks the page: "address" lies on the network page, anything else here on
      // the modem page. The cast gives both branches of the conditional a common type, as the two
      // page classes are unrelated pointers to the compiler.
      QWidget* page = std::string(c.field) == "address" ? static_cast<QWidget*>(dialog->findChild<CNetPage*>())
                                                        : dialog->findChild<CModemPage*>();
      ASSERT_NE(page, nullptr);
      auto* edit = page->findChild<QLineEdit*>(c.field);
      ASSERT_NE(edit, nullptr) << c.field;
      edit->setText(c.value);
      Click(dialog, "ok");
    });
    window.OnParameterize();
    // Without this check a dialog that never opened would go unnoticed, as the edits and their
    // assertions sit inside the actions.
    EXPECT_TRUE(testing::AllModalActionsRan()) << c.kind;
    EXPECT_TRUE(tabs.startsWith("Netz|Modem|Serielle Parameter|")) << tabs.toStdString();
    // The question about the TeleService software came first, answered Yes.
    ASSERT_FALSE(messages.Texts().empty()) << c.kind;
    // rfind with start position 0 can match only at the beginning, so a result of 0 means that the
    // text starts with these words.
    EXPECT_EQ(messages.Texts()[0].rfind("Möchten Sie das MPI-Kabel", 0), 0u);
    if (std::string(c.field) == "address") {
      // Byte 13 of the network area is the station address: "12" typed for kind 2 must arrive as
      // the number 12, and "21" for kind 4 as 21.
      EXPECT_EQ(cable->AreaPayload(kNetworkArea)[13], std::atoi(c.value)) << c.kind;
    } else {
      EXPECT_EQ(cable->AreaPayload(kModemArea)[1], std::atoi(c.value)) << c.kind;
    }
    // OK saves each of the three pages once, though only one field on one page was changed.
    EXPECT_EQ(Saves(kNetworkArea), 1) << c.kind;
    EXPECT_EQ(Saves(kModemArea), 1) << c.kind;
    EXPECT_EQ(Saves(kSerialArea), 1) << c.kind;
    // The next pass replaces the device in Start, which destroys the one the window was given. The
    // pointer has to be gone before that.
    SetCurrentDevice(nullptr);
    cable->Stop();
  }
}

// Needs no cable: the device is only a record with a LAN address. The dialog must answer the click
// with a message instead of opening the bus settings.
TEST_F(ParamWindowTest, ALanAdapterOutsideTheLocalSubnetsGetsNoBusSettings) {
  // Only loopback exists here: 198.18.0.9 lies in no local subnet.
  std::unique_ptr<CDevice> adapter = CreateDeviceOfKind(5);
  adapter->Record().kind = 5;
  adapter->Record().port.portKind = kPortLan;
  adapter->Record().port.ipAddress = {198, 18, 0, 9};
  SetCurrentDevice(adapter.get());
  CParamChoiceDlg choice(*adapter);
  EXPECT_EQ(choice.findChild<QPushButton*>("secondChoice")->text(), "Netzwerkeinstellungen");
  Click(&choice, "busSettings");  // no bus settings dialog opens: WhenModal would see it
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{LoadText(text_ids::kLanOutsideSubnet)});
  // 0 is QDialog's Rejected and also the value before a dialog has finished, so the click did not
  // accept the dialog.
  EXPECT_EQ(choice.result(), 0);
}

// 99 is a valid address, so it is Cancel and not a refused value that keeps the page from being
// saved. Counts cannot be negative, so a sum of 0 means 0 for each area.
TEST_F(ParamWindowTest, CancelSavesNothing) {
  Start(Adapter(3));
  CParamDlg dialog(*device);
  dialog.findChild<CNetPage*>()->findChild<QLineEdit*>("address")->setText("99");
  Click(&dialog, "cancel");
  EXPECT_EQ(Saves(kNetworkArea) + Saves(kModemArea) + Saves(kSerialArea), 0);
}

// The missing modem must show in two places: no GSM tab is built, and OK sends nothing to the mail
// area. The network save proves that OK did run.
TEST_F(ParamWindowTest, AKind4WithoutModemSavesNoMailPage) {
  sim::CableConfig config = Adapter(4);
  config.modem = sim::ModemType::None;
  Start(config);
  CParamDlg dialog(*device);
  EXPECT_EQ(dialog.Context().modemType, 0);
  QTabWidget& tabs = dialog.Tabs();
  ASSERT_GE(tabs.count(), 3);
  EXPECT_EQ(tabs.tabText(0), "Netz");
  for (int i = 0; i < tabs.count(); ++i) EXPECT_NE(tabs.tabText(i), "GSM/ISDN/SMS");
  Click(&dialog, "ok");
  EXPECT_EQ(Saves(kNetworkArea), 1);
  EXPECT_EQ(Saves(kMailArea), 0);
}

TEST_F(ParamWindowTest, EveryPageShowsWhole) {
  Start(Adapter(4));
  CParamDlg dialog(*device);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTabWidget& tabs = dialog.Tabs();
  bool sawGsm = false;
  for (int i = 0; i < tabs.count(); ++i) {
    SCOPED_TRACE(tabs.tabText(i).toStdString());
    // Only the current page of a tab widget is visible, so each one has to be brought to the front
    // before its visible region means anything.
    tabs.setCurrentIndex(i);
    QWidget* page = tabs.currentWidget();
    // What the tab control lets through of the page is all of it.
    EXPECT_EQ(page->visibleRegion().boundingRect(), page->rect());
    // The search finds this group on the GSM page only if that page was built. The flag makes the
    // test fail if the loop never met it, rather than pass without having checked it.
    if (auto* errors = page->findChild<QWidget*>("errorGroup")) {
      sawGsm = true;
      EXPECT_TRUE(page->visibleRegion().boundingRect().contains(errors->geometry()));
    }
  }
  EXPECT_TRUE(sawGsm);
  for (const char* button : {"ok", "cancel"}) {
    auto* b = dialog.findChild<QPushButton*>(button);
    // The button's corner is translated into the dialog's coordinates first, because rect() starts
    // at 0,0 there.
    EXPECT_TRUE(dialog.rect().contains(QRect(b->mapTo(&dialog, QPoint(0, 0)), b->size()))) << button;
    EXPECT_FALSE(QRect(tabs.pos(), tabs.size()).intersects(QRect(b->pos(), b->size()))) << button;
  }
}

// The fault is set after the dialog has read its pages and before OK, so it hits a save. One
// dropped reply gives exactly one message, and the modem and serial pages are still saved once
// each.
TEST_F(ParamWindowTest, AFailedSaveDoesNotStopTheOthers) {
  sim::CSimCable& adapter = Start(Adapter(3));
  CParamDlg dialog(*device);
  // The network page's save goes unanswered.
  adapter.Faults().DropNextAreaSaveReplies(1);
  Click(&dialog, "ok");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Fehler beim Netzbereich speichern"});
  EXPECT_EQ(Saves(kModemArea), 1);
  EXPECT_EQ(Saves(kSerialArea), 1);
}

// Some seconds: each unanswered query waits out the link's time-out.
TEST_F(ParamWindowTest, AnAreaThatWasNotReadIsNotSaved) {
  struct Case {
    const char* name;
    std::uint8_t area;
    bool refused;  // the adapter refused the area; otherwise its query went unanswered
  } cases[] = {{"network unanswered", kNetworkArea, false},
               {"modem refused", kModemArea, true},
               {"modem unanswered", kModemArea, false},
               {"serial unanswered", kSerialArea, false}};
  // The area fails only while the dialog is being built and reads its pages. The adapter is
  // healthy again before OK, so a wrongly attempted save would succeed and show up in the count.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Adapter(3));
    sim::AreaRecords failing;
    if (c.refused) {
      failing.status[c.area] = 0x01;
    } else {
      failing.unanswered[c.area] = true;
    }
    cable->SetAreas(failing);
    const std::vector<std::uint8_t> before = cable->AreaPayload(c.area);
    CParamDlg dialog(*device);
    cable->SetAreas(sim::AreaRecords{});
    // Drops whatever the failed read reported, so that the check at the end covers only what OK
    // says. Skipping the unread page has to be silent.
    messages.Clear();
    Click(&dialog, "ok");
    EXPECT_EQ(Saves(c.area), 0);
    EXPECT_EQ(cable->AreaPayload(c.area), before);
    for (std::uint8_t other : {kNetworkArea, kModemArea, kSerialArea}) {
      if (other != c.area) {
        EXPECT_EQ(Saves(other), 1) << int{other};
      }
    }
    EXPECT_TRUE(messages.Texts().empty());
    cable->Stop();
  }
}

// The password is still fresh in the field when OK comes, so the repeat dialog has to appear
// first. With "neu1" typed again both areas are saved once; with "neu2" the counts stay 0, also
// for the network page, which had no error of its own.
TEST_F(ParamWindowTest, APasswordTypedJustBeforeOkIsRepeatedBeforeAnythingIsSaved) {
  struct Case {
    const char* name;
    bool enterKey;       // OK by the Enter key (the focus stays in the field) or by the mouse
    const char* repeat;  // what the user types into the repeat dialog
    bool saved;
  } cases[] = {{"mouse, repeated right", false, "neu1", true},
               {"mouse, a typo", false, "neu2", false},
               {"Enter, repeated right", true, "neu1", true},
               {"Enter, a typo", true, "neu2", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Adapter(3));
    messages.Clear();
    CParamDlg dialog(*device);
    dialog.show();
    dialog.activateWindow();
    // A window that is not active cannot give its field the keyboard focus, and the hasFocus check
    // further down would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTabWidget& tabs = dialog.Tabs();
    for (int i = 0; i < tabs.count(); ++i) {
      if (tabs.tabText(i) == "Zugriffsschutz") tabs.setCurrentIndex(i);
    }
    auto* password = tabs.currentWidget()->findChild<QLineEdit*>("admin_password");
    ASSERT_NE(password, nullptr);
    password->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(password->hasFocus());
    password->clear();
    QTest::keyClicks(password, "neu1");

    bool asked = false;
    testing::WhenModal("tavix::CPasswordConfirmDlg", [&](QWidget* repeat) {
      asked = true;
      QTest::keyClicks(repeat->findChild<QLineEdit*>("password"), c.repeat);
      QTest::mouseClick(repeat->findChild<QPushButton*>("ok"), Qt::LeftButton);
      // A typo is said and the repeat stays open: the user gives up.
      if (repeat->isVisible()) QTest::keyClick(repeat, Qt::Key_Escape);
    });
    if (c.enterKey) {
      QTest::keyClick(password, Qt::Key_Return);
    } else {
      Click(&dialog, "ok");
    }
    // Set inside the action, so it shows that the repeat dialog really opened, in the cases with a
    // typo as well as in the others.
    EXPECT_TRUE(asked);
    EXPECT_EQ(messages.Texts(), c.saved ? std::vector<std::string>{}
                                        : std::vector<std::string>{LoadText(text_ids::kPasswordsDiffer)});
    EXPECT_EQ(Saves(kAccessArea), c.saved ? 1 : 0);
    EXPECT_EQ(Saves(kNetworkArea), c.saved ? 1 : 0);
    // A typo keeps the dialog open with the field emptied, for the password to be typed again.
    EXPECT_EQ(dialog.isVisible(), !c.saved);
    EXPECT_EQ(password->text(), c.saved ? "neu1" : "");
    // Closes the dialog that a typo left open. Pending events are then run and the count is taken
    // again, so a save triggered late by closing would be noticed.
    dialog.reject();
    QApplication::processEvents();
    EXPECT_EQ(Saves(kAccessArea), c.saved ? 1 : 0);
    // An action that did not run must not wait for a dialog of the next case.
    testing::ForgetModalActions();
    cable->Stop();
  }
}

TEST_F(ParamWindowTest, TheNetworkPageFollowsItsListsAndRefusesABadAddress) {
  Start(Adapter(3));
  CParamDlg dialog(*device);
  auto* page = dialog.findChild<CNetPage*>();
  auto* rate = page->findChild<QComboBox*>("rate");
  auto* profile = page->findChild<QComboBox*>("profile");
  auto* netType = page->findChild<QComboBox*>("netType");
  netType->setCurrentIndex(0);
  // setCurrentIndex changes the selection but does not emit activated, which Qt sends only for a
  // user's choice. The test emits it by hand so that the page reacts.
  emit netType->activated(0);  // MPI
  EXPECT_FALSE(profile->isEnabled());
  rate->setCurrentIndex(5);
  emit rate->activated(5);  // 45.45kBit
  EXPECT_EQ(profile->currentText(), "(Profibus) DP");
  EXPECT_EQ(netType->currentText(), "PROFIBUS");
  EXPECT_TRUE(profile->isEnabled());
  EXPECT_EQ(page->findChild<QLineEdit*>("tslot")->text(), "640");
  EXPECT_FALSE(page->findChild<QLineEdit*>("tslot")->isEnabled());

  // 127 lies just above the limit of 126. The refusal costs only this one field: the page is still
  // saved, with rate index 5 in byte 12 and something other than 127 in byte 13.
  page->findChild<QLineEdit*>("address")->setText("127");
  Click(&dialog, "ok");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein."});
  // The page saved with the address it had, and the new rate.
  const std::vector<std::uint8_t> saved = cable->AreaPayload(kNetworkArea);
  EXPECT_EQ(saved[12], 5);
  EXPECT_EQ(saved[20], 0x00);
  EXPECT_NE(saved[13], 127);
}

// The button text names what a click would do, not the present state: 0xFF counts as off and
// offers AN, 0xAA offers AUS. Without an answer the state is unknown, so switching is blocked
// while parameterizing stays open, and one message is shown.
TEST_F(ParamWindowTest, TheSwitchShowsTheCablesState) {
  struct Case {
    const char* name;
    std::uint8_t state;
    bool answers;
    bool switchEnabled;
    const char* switchText;
    bool parameterizeEnabled;
  };
  const Case cases[] = {
      {"not set", 0xFF, true, true, "TS-Funktion AN", false},
      {"on", 0xAA, true, true, "TS-Funktion AUS", true},
      {"no answer", 0xAA, false, false, "TS-Funktion AN", true},
  };
  for (const Case& c : cases) {
    Start(Adapter(1, c.state));
    // Load sends the query, so the reply to be lost has to be ordered before it.
    if (!c.answers) cable->Faults().DropNextReplies(1);
    messages.Clear();
    CTsSwitchDlg dialog(*device);
    dialog.Load();
    auto* toggle = dialog.findChild<QPushButton*>("switch");
    EXPECT_EQ(toggle->isEnabled(), c.switchEnabled) << c.name;
    EXPECT_EQ(toggle->text().toStdString(), c.switchText) << c.name;
    EXPECT_EQ(dialog.findChild<QPushButton*>("parameterize")->isEnabled(), c.parameterizeEnabled) << c.name;
    EXPECT_EQ(messages.Texts().size(), c.answers ? 0u : 1u) << c.name;
    cable->Stop();
  }
}

TEST_F(ParamWindowTest, SwitchingAKind1CableOnCountsItsEighthAnswer) {
  sim::CableConfig config = Adapter(1, 0xFF);
  config.replyRepeats = 7;
  sim::CSimCable& adapter = Start(config);
  std::vector<int> pauses;
  CTsSwitchDlg dialog(*device);
  // Recording the pause in place of waiting spares the test the 4000 ms and lets it check the
  // length.
  dialog.SetPauseFunction([&](int ms) { pauses.push_back(ms); });
  dialog.Load();
  // Set after Load, so that the query for the state is not hit. The first answer and its seven
  // repeats make eight; seven are damaged, and the switch must hold out until the last.
  adapter.Faults().CorruptNextBlockChecks(7);
  Click(&dialog, "switch");
  EXPECT_TRUE(dialog.TsOn());
  EXPECT_EQ(dialog.findChild<QPushButton*>("switch")->text(), "TS-Funktion AUS");
  EXPECT_TRUE(dialog.findChild<QPushButton*>("parameterize")->isEnabled());
  EXPECT_EQ(pauses, std::vector<int>{4000});
  EXPECT_EQ(adapter.Service().functions[0], 0xAA);
  EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace tavix
