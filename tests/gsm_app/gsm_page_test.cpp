// SPDX-License-Identifier: GPL-3.0-or-later
// The GSM/ISDN/SMS page as the parameter dialog creates it, against simulated adapters:
// the groups each modem shows, the live signal and operator of a GSM modem, the error
// list, the provider dialog, the "< SMSC" buttons and the save of what was typed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <mutex>

#include "app/gsm_page.h"
#include "app/param_pages.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "sim/parameter_areas.h"
#include "tests/app/qt_environment.h"
#include "tests/service/service_rig.h"

namespace tavix {
namespace {

// Drives the real page object against a simulated adapter. A test starts the cable, builds the
// page with Page, calls Create and then compares child widgets found by object name, the recorded
// messages or the bytes stored in the adapter. That order matters, because Page takes over the
// device and the current language at the moment it is called. SetUp and TearDown bracket each test
// so that the actions registered for modal dialogs belong to that test alone.
class GsmPageTest : public testing::ServiceRig {
 protected:
  void SetUp() override {
    ServiceRig::SetUp();
    testing::ForgetModalActions();
  }
  // Checked before the base is torn down: a dialog that a test expected but that never opened
  // leaves its action unrun, and the test fails here even if its other checks passed.
  void TearDown() override {
    EXPECT_TRUE(testing::AllModalActionsRan());
    ServiceRig::TearDown();
  }

  // Goes through the same factory as the dialog instead of constructing the page directly. Create
  // is left to the caller, and the tests look up widgets only after it.
  std::unique_ptr<CGsmPage> Page(int kind) {
    SPageContext context;
    context.kind = kind;
    context.languageOffset = TheApp().LanguageOffset();
    std::unique_ptr<CParamPage> page = MakeParamPage(ParameterArea::kGsm, Device(), context, nullptr);
    EXPECT_NE(page, nullptr);
    // Hands the ownership over to a pointer of the derived type. The cast is not checked at run
    // time, so it relies on the factory giving a CGsmPage for kGsm.
    return std::unique_ptr<CGsmPage>(static_cast<CGsmPage*>(page.release()));
  }

  // Searches by type and object name at any depth, as findChild does by default. The object names
  // of the page's widgets are therefore something these tests depend on, and a miss is reported
  // with the name.
  template <typename T>
  static T* Child(QWidget& page, const char* name) {
    T* child = page.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  static QStringList Lines(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }
};

sim::CableConfig Adapter(int kind, sim::ModemType modem) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = 0x120;
  config.modem = modem;
  return config;
}

TEST_F(GsmPageTest, EachModemShowsItsGroups) {
  // The first two rows keep the analog modem and change only the kind: the SMS group and the
  // number of countries (2 against 239) follow the kind. The last three keep kind 4 and change the
  // modem, which decides between the GSM, ISDN and analog groups.
  struct Case {
    int kind;
    sim::ModemType modem;
    bool gsm, isdn, analog, sms;
    int countries;
  } cases[] = {{3, sim::ModemType::Analog, false, false, true, false, 2},
               {4, sim::ModemType::Analog, false, false, true, true, 239},
               {4, sim::ModemType::Isdn, false, true, false, true, 239},
               {4, sim::ModemType::Gsm, true, false, false, true, 239}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + static_cast<int>(c.modem));
    StartCable(Adapter(c.kind, c.modem));
    std::unique_ptr<CGsmPage> page = Page(c.kind);
    page->Create();
    // isVisibleTo tells whether the widget would show if the page did. The page itself is never
    // shown here, so isVisible would be false for every group.
    EXPECT_EQ(Child<QGroupBox>(*page, "gsmGroup")->isVisibleTo(page.get()), c.gsm);
    EXPECT_EQ(Child<QGroupBox>(*page, "isdnGroup")->isVisibleTo(page.get()), c.isdn);
    EXPECT_EQ(Child<QGroupBox>(*page, "analogGroup")->isVisibleTo(page.get()), c.analog);
    EXPECT_EQ(Child<QGroupBox>(*page, "smsGroup")->isVisibleTo(page.get()), c.sms);
    EXPECT_FALSE(Child<QGroupBox>(*page, "gprsGroup")->isVisibleTo(page.get()));
    EXPECT_TRUE(Child<QLineEdit>(*page, "ntpServer")->isVisibleTo(page.get()));
    EXPECT_TRUE(Child<QGroupBox>(*page, "errorGroup")->isVisibleTo(page.get()));
    EXPECT_EQ(Child<QComboBox>(*page, "country")->count(), c.countries);
    // The creation ran to its end: the tips are there.
    EXPECT_FALSE(Child<QLineEdit>(*page, "pin")->toolTip().isEmpty());
    cable->Stop();
  }
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(GsmPageTest, AGsmModemShowsSignalOperatorAndErrors) {
  sim::CableConfig config = Adapter(4, sim::ModemType::Gsm);
  config.errorReport = std::vector<std::uint8_t>{1, 8};
  sim::ModemState state;
  state.signalQuality = 18;
  state.bitErrorRate = 3;
  state.registration = 5;
  config.modemState = state;
  StartCable(config);
  std::unique_ptr<CGsmPage> page = Page(4);
  page->Create();
  // All three state values meet in this text: registration 5 gives ROAMING, 18 is the signal, and
  // the bit error rate 3 is padded to two digits.
  EXPECT_EQ(Child<QLineEdit>(*page, "signalText")->text(), "GSM(ROAMING): normal !  (18 BER 03)");
  EXPECT_EQ(Child<QLineEdit>(*page, "operatorText")->text(), "Automatisch (SIM-NET One)");
  EXPECT_TRUE(Child<QPushButton>(*page, "provider")->isVisibleTo(page.get()));
  EXPECT_EQ(Lines(Child<QListWidget>(*page, "errorList")),
            (QStringList{"Modem bereit", "A20/M20/TC35 Modembetrieb"}));

  // Refresh: the error list and the signal again.
  sim::ModemState weaker = state;
  // 99 is the +CSQ value for a signal that is not known, and registration 1 is the home network,
  // so both the level and the ROAMING part have to change.
  weaker.signalQuality = 99;
  weaker.registration = 1;
  cable->SetModemState(weaker);
  QTest::mouseClick(Child<QPushButton>(*page, "refresh"), Qt::LeftButton);
  EXPECT_EQ(Child<QLineEdit>(*page, "signalText")->text(), "GSM: KEIN EMPFANG");
  // Still two lines: a refresh replaces the list, where appending would give four.
  EXPECT_EQ(Child<QListWidget>(*page, "errorList")->count(), 2);

  // Provider: the networks the modem may use, after "Automatisch".
  QStringList offered;
  // Registered before the click, because a modal dialog keeps the click from returning until it
  // closes. The action must therefore read the list and press "ok" itself; once the click returns,
  // the list has been filled.
  testing::WhenModal("tavix::CProviderDlg", [&](QWidget* dialog) {
    offered = Lines(dialog->findChild<QListWidget*>("networks"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  QTest::mouseClick(Child<QPushButton>(*page, "provider"), Qt::LeftButton);
  EXPECT_EQ(offered, (QStringList{"Automatisch", "00026201:\t\tSIM-NET One"}));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(GsmPageTest, TheQueriesAfterTheAreaAskTheOperatorBeforeTheSignal) {
  std::mutex mutex;
  std::string order;  // S for a signal query, O for an operator query
  StartCable(Adapter(4, sim::ModemType::Gsm), [&](const std::string& line) {
    const std::lock_guard lock(mutex);
    if (line.ends_with("'M' modem: AT+CSQ;+CREG?")) order += 'S';
    if (line.ends_with("'M' modem: AT+COPS?")) order += 'O';
  });
  std::unique_ptr<CGsmPage> page = Page(4);
  page->Create();
  cable->Stop();
  const std::lock_guard lock(mutex);
  EXPECT_EQ(order, "SOOS");
}

TEST_F(GsmPageTest, SmscButtonsAndTheSaveOfWhatWasTyped) {
  sim::CSimCable& adapter = StartCable(Adapter(4, sim::ModemType::Gsm));
  std::unique_ptr<CGsmPage> page = Page(4);
  page->Create();
  // Each "< SMSC" button follows the protocol of its own provider: this one appears with index 3,
  // while that of provider 1 stays hidden.
  QPushButton* smsc2 = Child<QPushButton>(*page, "provider2_smsc");
  EXPECT_FALSE(smsc2->isVisibleTo(page.get()));
  // Protocol GSM offers the SMS centre of the SIM card.
  Child<QComboBox>(*page, "provider2_protocol")->setCurrentIndex(3);
  ASSERT_TRUE(smsc2->isVisibleTo(page.get()));
  QTest::mouseClick(smsc2, Qt::LeftButton);
  EXPECT_EQ(Child<QLineEdit>(*page, "provider2_number")->text(), "+491710760000");
  EXPECT_TRUE(smsc2->isVisibleTo(page.get()));
  EXPECT_FALSE(Child<QPushButton>(*page, "provider1_smsc")->isVisibleTo(page.get()));

  Child<QLineEdit>(*page, "pin")->setText("4321");
  Child<QLineEdit>(*page, "tsAddress")->setText("127");  // refused: the old value stays
  Child<QLineEdit>(*page, "cpuAddress")->setText("3");
  Child<QComboBox>(*page, "smsMode")->setCurrentIndex(1);
  // One refused field does not stop the save. 127 is the first value above the range, so it is
  // reported once and the field goes back to "1", while the other entries are still written.
  ASSERT_TRUE(page->Save());
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein."});
  EXPECT_EQ(Child<QLineEdit>(*page, "tsAddress")->text(), "1");

  const std::vector<std::uint8_t> stored = adapter.AreaPayload(sim::area_code::kGsm);
  // The PIN field is eight characters wide and filled up with blanks: "4321" and four of them.
  EXPECT_EQ(std::string(stored.begin(), stored.begin() + 8), "4321    ");
  EXPECT_EQ(stored[11], 0xFE);
  EXPECT_EQ(stored[54], 0x10);
  // Thirteen characters from offset 55, the plus sign and twelve digits, just as the button
  // fetched them.
  EXPECT_EQ(std::string(stored.begin() + 55, stored.begin() + 68), "+491710760000");
  EXPECT_EQ(stored[96], 3);
  EXPECT_EQ(stored[97], 1);
}

TEST_F(GsmPageTest, ARefusedAreaLeavesThePageWithoutTipsAndUnsaved) {
  sim::CSimCable& adapter = StartCable(Adapter(4, sim::ModemType::Gsm));
  // Both configuration copies are spoiled, so that neither can stand in for the other. The copy is
  // changed locally and has to be set back to take effect.
  for (int n : {1, 2}) {
    sim::ConfigCopy copy = adapter.GetConfigCopy(n);
    std::copy_n("ERROR", 5, copy.begin() + 0x599);
    adapter.SetConfigCopy(n, copy);
  }
  std::unique_ptr<CGsmPage> page = Page(4);
  page->Create();
  // Empty tips show that Create stopped before its end, the reverse of the check in
  // EachModemShowsItsGroups.
  EXPECT_TRUE(Child<QLineEdit>(*page, "pin")->toolTip().isEmpty());
  EXPECT_FALSE(Child<QPushButton>(*page, "provider0_smsc")->isVisibleTo(page.get()));
  EXPECT_FALSE(page->Save());
  // The adapter counted no write, so a page whose area was refused cannot overwrite it.
  EXPECT_EQ(adapter.Areas().saves[sim::area_code::kGsm], 0);
  EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
}  // namespace tavix
