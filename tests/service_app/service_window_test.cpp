// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's service buttons against simulated cables: Factory defaults,
// Tuning, Parameterize on a kind-8 cable (bus settings) and PPI boot off, each doing
// its job on the cable, and their dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "app/tuning_dlg.h"
#include "core/fixed_texts.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/current_device.h"
#include "session/settings_backup.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/firmware/firmware_folder.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using testing::kHangGuardMs;

// Drives the main window against simulated cables and checks both ends: the texts caught by the
// message recorder, and the bytes and counters kept by the cable. The button tests search first,
// then select a row by kind and click, because the window lists a cable only after a search. A
// dialog's handler is registered before the click that opens it, since the click returns only when
// the modal dialog has closed.
class ServiceWindowTest : public testing::TSerialWindowTest<> {
 protected:
  ServiceWindowTest() : TSerialWindowTest({{2, 0x112}, {8, 0x120}}) {}

  // OnSearch only starts the work; qWaitFor keeps the event loop running until Searching() turns
  // false. The result is false when the hang guard runs out first, so callers must assert it.
  bool SearchToTheEnd(CMainDlg& window) {
    window.OnSearch();
    return QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs);
  }

  // Takes the first row of that kind and passes over rows without a device. A missing kind is
  // recorded as a failure but does not stop the test, which goes on with the row selected before.
  void Select(CMainDlg& window, int kind) {
    CDeviceListCtrl& list = window.DeviceList();
    for (int row = 0; row < list.rowCount(); ++row) {
      if (list.DeviceOfRow(row) && list.DeviceOfRow(row)->GetKind() == kind) {
        list.selectRow(row);
        return;
      }
    }
    ADD_FAILURE() << "no row of kind " << kind;
  }

  // A disabled button ignores a mouse click, so its state is asserted first. The fatal assertions
  // leave only this helper; the calling test runs on.
  void Click(CMainDlg& window, const char* button) {
    auto* b = window.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }

};

sim::CableConfig Cable(int kind) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = 0x105;
  return config;
}

TEST_F(ServiceWindowTest, EveryServiceButtonDoesItsJob) {
  sim::CableConfig heronConfig = Cable(2);
  heronConfig.errorReport = std::vector<std::uint8_t>{1, 8, 0, 0, 0, 0, 0, 'E', 'R', 'R', 0};
  sim::CSimCable& heron = AddCable(0, heronConfig);
  sim::CableConfig kestrelConfig = Cable(8);
  kestrelConfig.busSettings = sim::BusRecord{0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88};
  sim::CSimCable& kestrel = AddCable(1, kestrelConfig);
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));
  ASSERT_EQ(window.DeviceList().rowCount(), 2);

  // Factory defaults: the question, 'E', the confirmation, and the offer to write the
  // settings from before back (declined here).
  Select(window, 2);
  for (MsgResult answer : {MsgResult::kYes, MsgResult::kOk, MsgResult::kNo}) messages.QueueAnswer(answer);
  Click(window, "factoryDefaults");
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Wollen Sie Werkseinstellungen laden?",
                                                        "Werkseinstellungen wurden geladen",
                                                        "Die Einstellungen von vorher zurückschreiben?"}));
  EXPECT_EQ(heron.Stats().lastCommand, 'E');

  // Tuning: the dialog shows the error list and the options, OK writes them.
  messages.Clear();
  QStringList errorLines;
  testing::WhenModal("tavix::CTuningDlg", [&](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("errorList");
    for (int i = 0; i < list->count(); ++i) errorLines << list->item(i)->text();
    EXPECT_FALSE(dialog->findChild<QPushButton*>("wrenOff")->isEnabled());
    auto* delay = dialog->findChild<QLineEdit*>("delay");
    delay->setText("16");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  Click(window, "tuning");
  EXPECT_EQ(errorLines, (QStringList{"Modem bereit", "08h: ", "ERR"}));
  EXPECT_EQ(heron.Service().functionWrites, 1);
  EXPECT_EQ(heron.Service().functions[2], 16);
  EXPECT_TRUE(messages.Shown().empty());

  // Parameterize on the kind-8 cable: the bus settings dialog, OK writes them.
  testing::WhenModal("tavix::CBusSettingsDlg", [&](QWidget* dialog) {
    auto* baud = dialog->findChild<QComboBox*>("baud");
    EXPECT_EQ(baud->currentText(), "500K");
    baud->setCurrentIndex(12);  // 12M
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  Select(window, 8);
  Click(window, "parameterize");
  EXPECT_EQ(kestrel.Service().bus, (sim::BusRecord{0xAA, 11, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88}));

  // PPI boot off on COM4, where a cable waits in its PPI mode: the next search lists it.
  sim::CableConfig ppiConfig = Cable(2);
  ppiConfig.startMode = sim::DeviceModeId::PpiBoot;
  ppiConfig.ppiAnswer = sim::PpiAnswer::Nak;
  sim::CSimCable& ppi = AddCable(3, ppiConfig);
  testing::WhenModal("tavix::CPortChooserDlg", [](QWidget* dialog) {
    dialog->findChild<QComboBox*>()->setCurrentIndex(4);  // COM4
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  Click(window, "ppiBootOff");
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{fixed::kPpiNak, fixed::kPpiNak, fixed::kPpiResetDone}));
  ASSERT_TRUE(ppi.WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(30)));
  ASSERT_TRUE(SearchToTheEnd(window));
  EXPECT_EQ(window.DeviceList().rowCount(), 3);
}

TEST_F(ServiceWindowTest, TheBusSettingsOfAnOldFirmwareDoNotOpen) {
  sim::CableConfig config = Cable(8);
  config.knowsBusSettings = false;
  sim::CSimCable& kestrel = AddCable(0, config);
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));
  Select(window, 8);
  Click(window, "parameterize");
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Firmware ist zu alt, bitte aktualisieren"}));
  EXPECT_EQ(kestrel.Service().busWrites, 0);
}

TEST_F(ServiceWindowTest, FactoryDefaultsAnsweredWithNoSendNothing) {
  sim::CSimCable& heron = AddCable(0, Cable(2));
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));
  Select(window, 2);
  // Counted after the search, which exchanges frames of its own; from here on even a single read
  // would change the number.
  const int frames = heron.Stats().framesReceived;
  messages.QueueAnswer(MsgResult::kNo);
  Click(window, "factoryDefaults");
  EXPECT_EQ(heron.Stats().framesReceived, frames);
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Wollen Sie Werkseinstellungen laden?"}));
}

TEST_F(ServiceWindowTest, CancellingThePortChooserDoesNothing) {
  sim::CableConfig config = Cable(2);
  config.startMode = sim::DeviceModeId::PpiBoot;
  sim::CSimCable& ppi = AddCable(0, config);
  CMainDlg window;
  window.show();
  testing::WhenModal("tavix::CPortChooserDlg", [](QWidget* dialog) {
    // The waiting cable sits on this very port, so only Cancel keeps it in its PPI mode.
    dialog->findChild<QComboBox*>()->setCurrentIndex(1);  // COM1, then Cancel
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  window.OnPpiBootOff();
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_EQ(ppi.Mode(), sim::DeviceModeId::PpiBoot);
}

TEST_F(ServiceWindowTest, ALanAdapterOutsideTheLocalSubnetsGetsMessage2003) {
  // Only loopback exists here: 198.18.0.9 lies in no local subnet.
  std::unique_ptr<CDevice> adapter = CreateDeviceOfKind(5);
  // No search fills this record, so the test sets the kind and the LAN port by hand.
  adapter->Record().kind = 5;
  adapter->Record().port.portKind = kPortLan;
  adapter->Record().port.ipAddress = {198, 18, 0, 9};
  CMainDlg window;
  SetCurrentDevice(adapter.get());
  window.OnFactoryDefaults();
  window.OnTuning();  // no Tuning dialog opens: WhenModal would see it
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>(2, LoadText(text_ids::kLanOutsideSubnet))));
  // The current device is a plain pointer to an object this test owns, so it is cleared before
  // adapter is destroyed and cannot dangle.
  SetCurrentDevice(nullptr);
}

TEST_F(ServiceWindowTest, TheTuningDialogFollowsTheKindAndTheDelayRule) {
  sim::CableConfig config = Cable(4);  // TeleService on, yet HMI, A20 and the display locked
  AddCable(0, config);
  std::unique_ptr<CDevice> merlin = CreateDeviceOfKind(4);
  merlin->Record().kind = 4;
  merlin->Record().port.portKind = kPortCom;
  // Zero-based: 0 is the port where AddCable put the cable that Load() reads.
  merlin->Record().port.comIndex = 0;
  merlin->Record().port.baudRate = 19200;
  CTuningDlg dialog(merlin.get());
  dialog.Load();
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("hmi")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("a20")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("showErrors")->isEnabled());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("wrenOff")->isEnabled());
  EXPECT_TRUE(dialog.findChild<QRadioButton*>("bootAuto")->isChecked());
  EXPECT_TRUE(dialog.findChild<QRadioButton*>("languageGerman")->isChecked());
  auto* delay = dialog.findChild<QLineEdit*>("delay");
  EXPECT_EQ(delay->text(), "0");
  delay->setText("1200");
  // setText alone does not emit editingFinished, so the signal is sent by hand to run the check.
  // 1200 falls back to 0 without a message, whereas the first test's 16 is accepted.
  emit delay->editingFinished();
  EXPECT_EQ(delay->text(), "0");
  EXPECT_TRUE(messages.Shown().empty());
}

// Some seconds: the Tuning dialog's three unanswered reads each wait out the link's time-out.
TEST_F(ServiceWindowTest, TheServiceDialogsSayWhatTheyRefuseAndKeepTheirControls) {
  // The Heron's function parameters go unanswered once the Tuning dialog asks for them.
  std::atomic<sim::CSimCable*> dropFunctionReads{nullptr};
  sim::CSimCable& heron = AddCable(0, Cable(2), [&dropFunctionReads](const std::string& line) {
    if (line.find("'F' '?'") == std::string::npos) return;
    // Every try of the dialog's opening read.
    if (sim::CSimCable* cable = dropFunctionReads.exchange(nullptr)) cable->Faults().DropNextReplies(3);
  });
  sim::CableConfig kestrelConfig = Cable(8);
  kestrelConfig.busSettings = sim::BusRecord{0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88};
  sim::CSimCable& kestrel = AddCable(1, kestrelConfig);
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));

  // Factory defaults: the question, the confirmation and the offer to restore, with the
  // program's own icon.
  Select(window, 2);
  for (MsgResult answer : {MsgResult::kYes, MsgResult::kOk, MsgResult::kNo}) messages.QueueAnswer(answer);
  Click(window, "factoryDefaults");
  ASSERT_EQ(messages.Shown().size(), 3u);
  for (const MessageBoxRequest& shown : messages.Shown()) EXPECT_EQ(shown.icon, MsgIcon::kExclamation) << shown.text;

  // Tuning after a failed parameter read: the A20 box stays as it was, enabled.
  messages.Clear();
  dropFunctionReads = &heron;
  bool a20Enabled = false;
  testing::WhenModal("tavix::CTuningDlg", [&a20Enabled](QWidget* dialog) {
    a20Enabled = dialog->findChild<QCheckBox*>("a20")->isEnabled();
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  Click(window, "tuning");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{LoadText(text_ids::kTuningUnreadable)});
  EXPECT_TRUE(a20Enabled);

  // Bus settings: a local address of 127 is refused with the range message; the dialog stays.
  messages.Clear();
  bool stayedOpen = false;
  testing::WhenModal("tavix::CBusSettingsDlg", [&stayedOpen](QWidget* dialog) {
    auto* address = dialog->findChild<QLineEdit*>("localAddress");
    address->clear();
    QTest::keyClicks(address, "127");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    stayedOpen = dialog->isVisible();
    static_cast<QDialog*>(dialog)->reject();
  });
  Select(window, 8);
  Click(window, "parameterize");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte geben Sie eine ganze Zahl zwischen 0 und 126 ein."});
  EXPECT_EQ(kestrel.Service().bus, *kestrelConfig.busSettings);

  // PPI boot off: the port chooser's list drops down no further than its few rows.
  int listHeight = 0;
  int rowsAllowed = 0;
  int rowHeight = 0;
  testing::WhenModal("tavix::CPortChooserDlg", [&](QWidget* dialog) {
    auto* chooser = dialog->findChild<QComboBox*>("ports");
    chooser->showPopup();
    listHeight = chooser->view()->window()->height();
    rowsAllowed = chooser->maxVisibleItems();
    rowHeight = chooser->view()->sizeHintForRow(0);
    chooser->hidePopup();
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  Click(window, "ppiBootOff");
  EXPECT_GT(rowHeight, 0);
  // The rows it may show and a frame around them.
  EXPECT_LE(listHeight, (rowsAllowed + 1) * rowHeight) << rowsAllowed << " rows of " << rowHeight;
}


// Factory defaults back the settings up first and offer them back afterwards; a backup
// that cannot be written asks, and No sends nothing.
TEST_F(ServiceWindowTest, FactoryDefaultsKeepTheSettingsFromBefore) {
  sim::CSimCable& heron = AddCable(0, Cable(2));
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));
  Select(window, 2);
  auto saves = [&heron] {
    int count = 0;
    for (const auto& [code, n] : heron.Areas().saves) count += n;
    return count;
  };

  const std::string stateHome = std::getenv("XDG_STATE_HOME");
  const testing::CTempDir blocked;
  const std::string notAFolder = blocked.Path() + "/file";
  std::ofstream(notAFolder) << "x";
  ::setenv("XDG_STATE_HOME", notAFolder.c_str(), 1);
  for (MsgResult answer : {MsgResult::kYes, MsgResult::kNo}) messages.QueueAnswer(answer);
  Click(window, "factoryDefaults");
  ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_NE(messages.Texts()[1].find("ließen sich nicht sichern: " + notAFolder), std::string::npos)
      << messages.Texts()[1];
  EXPECT_NE(heron.Stats().lastCommand, 'E');

  messages.Clear();
  const std::size_t backups = CBackupStore(DefaultBackupFolder()).List().size();
  for (MsgResult answer : {MsgResult::kYes, MsgResult::kOk, MsgResult::kYes}) messages.QueueAnswer(answer);
  Click(window, "factoryDefaults");
  const std::vector<std::string> texts = messages.Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "Die Einstellungen von vorher zurückschreiben?");
  EXPECT_EQ(texts[3].rfind("zurückgeschrieben: page:network", 0), 0u) << texts[3] << " / " << texts[1];
  EXPECT_GT(saves(), 0);
  EXPECT_EQ(CBackupStore(DefaultBackupFolder()).List().size(), backups + 1);
}

}  // namespace
}  // namespace tavix
