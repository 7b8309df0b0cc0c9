// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own saves against simulated cables: a backup before each write, the
// question when it cannot be written (No sends nothing), the read-back after the save,
// and the row menu's "Restore settings..." that writes a chosen backup back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "app/net_page.h"
#include "app/param_dlg.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "session/current_device.h"
#include "session/settings_backup.h"
#include "sim/sim_cable.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using testing::kHangGuardMs;

constexpr std::uint8_t kAreaCodes[] = {0x02, 0x04, 0x06, 0x08};
constexpr std::uint8_t kNetworkArea = 0x06;
constexpr std::size_t kStationAddress = 13;

sim::CableConfig Cable(int kind) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = 0x105;
  if (kind == 7) config.startMode = sim::DeviceModeId::Wren;
  if (kind == 8) config.busSettings = sim::BusRecord{0xAA, 0x03, 0x1F, 0xFE, 0xFF, 0x02, 0x55, 0x88};
  return config;
}

std::map<std::uint8_t, std::vector<std::uint8_t>> Areas(const sim::CSimCable& cable) {
  std::map<std::uint8_t, std::vector<std::uint8_t>> areas;
  for (std::uint8_t code : kAreaCodes) areas[code] = cable.AreaPayload(code);
  return areas;
}

int Saves(const sim::CSimCable& cable) {
  int saves = 0;
  for (const auto& [code, count] : cable.Areas().saves) saves += count;
  return saves;
}

// Runs action on the popup menu that opens next (a QMenu runs its own loop, not as a
// modal window).
void WhenPopup(std::function<void(QMenu*)> action) {
  // The look holds itself only weakly: the timer that waits to call it keeps it, and
  // once the menu was found (or the guard ran out) nothing does.
  auto look = std::make_shared<std::function<void(int)>>();
  *look = [self = std::weak_ptr<std::function<void(int)>>(look), action](int left) {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
      action(menu);
      return;
    }
    if (auto again = self.lock(); again && left > 0) QTimer::singleShot(10, [again, left] { (*again)(left - 1); });
  };
  QTimer::singleShot(0, [look] { (*look)(kHangGuardMs / 10); });
}

// The state folder for one scope of a test.
class CStateHome {
 public:
  explicit CStateHome(const std::string& path) : before_(std::getenv("XDG_STATE_HOME")) {
    ::setenv("XDG_STATE_HOME", path.c_str(), 1);
  }
  ~CStateHome() { ::setenv("XDG_STATE_HOME", before_.c_str(), 1); }

 private:
  std::string before_;
};

class SettingsWindowTest : public testing::TSerialWindowTest<> {
 protected:
  SettingsWindowTest() : TSerialWindowTest({{2, 0x112}, {7, 0x112}, {8, 0x120}}) {}

  void TearDown() override {
    SetCurrentDevice(nullptr);
    TSerialWindowTest::TearDown();
  }

  bool SearchToTheEnd(CMainDlg& window) {
    window.OnSearch();
    return QTest::qWaitFor([&] { return !window.Searching(); }, kHangGuardMs);
  }

  int RowOf(CMainDlg& window, int kind) {
    CDeviceListCtrl& list = window.DeviceList();
    for (int row = 0; row < list.rowCount(); ++row) {
      if (list.DeviceOfRow(row) && list.DeviceOfRow(row)->GetKind() == kind) return row;
    }
    ADD_FAILURE() << "no row of kind " << kind;
    return 0;
  }

  CDevice& Select(CMainDlg& window, int kind) {
    const int row = RowOf(window, kind);
    window.DeviceList().selectRow(row);
    return *window.DeviceList().DeviceOfRow(row);
  }

  void Click(QWidget& parent, const char* button) {
    auto* b = parent.findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // Opens the row's menu and takes "Restore settings...".
  void RestoreFromTheRowMenu(CMainDlg& window, int kind) {
    CDeviceListCtrl& list = window.DeviceList();
    const QModelIndex index = list.model()->index(RowOf(window, kind), 0);
    WhenPopup([](QMenu* menu) {
      QAction* restore = menu->findChild<QAction*>("restoreSettings");
      ASSERT_NE(restore, nullptr);
      menu->setActiveAction(restore);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    emit list.customContextMenuRequested(list.visualRect(index).center());
  }

  static void SetStation(CParamDlg& dialog, const char* address) {
    auto* page = dialog.findChild<CNetPage*>();
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>("address")->setText(address);
  }
};

// The window's saves and Wren off: when the backup cannot be written the question's
// default is not to go on, and No leaves the cable as it was.
TEST_F(SettingsWindowTest, ABackupThatCannotBeWrittenAsksAndNoSendsNothing) {
  sim::CSimCable& heron = AddCable(0, Cable(2));
  sim::CSimCable& wren = AddCable(1, Cable(7));
  sim::CSimCable& kestrel = AddCable(2, Cable(8));
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));

  struct Place {
    const char* name;
    std::function<std::string(const std::string& root)> make;  // gives XDG_STATE_HOME
  };
  std::vector<Place> places = {{"a file where the folder would be", [](const std::string& root) {
                                  std::ofstream(root + "/file") << "x";
                                  return root + "/file";
                                }}};
  // The super-user writes into a folder whatever its mode says.
  if (::geteuid() != 0) {
    places.push_back({"a read-only folder", [](const std::string& root) {
                        std::filesystem::create_directories(root + "/ro/tavix/backups");
                        ::chmod((root + "/ro/tavix/backups").c_str(), 0500);
                        return root + "/ro";
                      }});
  }
  struct Command {
    const char* name;
    int kind;
    std::function<void()> run;  // clicks OK (or Wren off) once; the dialog is left open
  };
  const Command commands[] = {
      {"parameter dialog", 2,
       [&] {
         CParamDlg dialog(*CurrentDevice(), &window);
         SetStation(dialog, "21");
         Click(dialog, "ok");
         EXPECT_NE(dialog.result(), QDialog::Accepted);
       }},
      {"bus settings", 8,
       [&] {
         testing::WhenModal("tavix::CBusSettingsDlg", [&](QWidget* dialog) {
           dialog->findChild<QComboBox*>("baud")->setCurrentIndex(12);
           Click(*dialog, "ok");
           EXPECT_TRUE(dialog->isVisible());
           static_cast<QDialog*>(dialog)->reject();
         });
         Click(window, "parameterize");
       }},
      {"tuning", 2,
       [&] {
         testing::WhenModal("tavix::CTuningDlg", [&](QWidget* dialog) {
           dialog->findChild<QLineEdit*>("delay")->setText("16");
           Click(*dialog, "ok");
           EXPECT_TRUE(dialog->isVisible());
           static_cast<QDialog*>(dialog)->reject();
         });
         Click(window, "tuning");
       }},
      {"Wren off", 7,
       [&] {
         testing::WhenModal("tavix::CTuningDlg", [&](QWidget* dialog) {
           Click(*dialog, "wrenOff");
           static_cast<QDialog*>(dialog)->reject();
         });
         Click(window, "tuning");
       }},
  };
  const auto heronAreas = Areas(heron);
  const sim::ServiceRecords heronService = heron.Service();
  const sim::ServiceRecords kestrelService = kestrel.Service();
  for (const Place& place : places) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(place.name) + ", " + command.name);
      const testing::CTempDir root;
      const std::string stateHome = place.make(root.Path());
      Select(window, command.kind);
      messages.Clear();
      messages.QueueAnswer(MsgResult::kNo);
      {
        const CStateHome state(stateHome);
        command.run();
      }
      EXPECT_TRUE(testing::AllModalActionsRan());
      ASSERT_EQ(messages.Shown().size(), 1u) << (messages.Texts().empty() ? "" : messages.Texts().back());
      const MessageBoxRequest& asked = messages.Shown()[0];
      EXPECT_EQ(asked.buttons, MsgButtons::kYesNo);
      EXPECT_TRUE(asked.noIsDefault);
      EXPECT_NE(asked.text.find("ließen sich nicht sichern: "), std::string::npos) << asked.text;
      EXPECT_NE(asked.text.find("(Nein: nichts wird geschrieben)"), std::string::npos) << asked.text;
      // Nothing reached the cables.
      EXPECT_EQ(Saves(heron), 0);
      EXPECT_EQ(Areas(heron), heronAreas);
      EXPECT_EQ(heron.Service().functionWrites, heronService.functionWrites);
      EXPECT_EQ(heron.Service().functions, heronService.functions);
      EXPECT_EQ(kestrel.Service().busWrites, kestrelService.busWrites);
      EXPECT_EQ(kestrel.Service().bus, kestrelService.bus);
      EXPECT_TRUE(wren.Burn().configWrites.empty());
      EXPECT_EQ(wren.Mode(), sim::DeviceModeId::Wren);
    }
  }
}

// A save the adapter answers but does not keep is a failure naming the field, in the
// language the window speaks; the pages it kept are not reported.
TEST_F(SettingsWindowTest, ASaveTheAdapterForgetsIsShownAsFailed) {
  sim::CSimCable& heron = AddCable(0, Cable(2));
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));
  struct Case {
    int language;
    const char* begins;
    const char* differing;
  } cases[] = {
      {kLanguageGerman, "Die Seite network von ", "wurde nicht wie gesendet gespeichert. Abweichend: address"},
      {kLanguageEnglish, "The page network of ", "was not stored as sent. Differing: address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begins);
    TheApp().SetLanguageOffset(c.language);
    CDevice& device = Select(window, 2);
    const std::vector<std::uint8_t> before = heron.AreaPayload(kNetworkArea);
    const std::size_t backups = CBackupStore(DefaultBackupFolder()).List().size();
    messages.Clear();
    CParamDlg dialog(device, &window);
    SetStation(dialog, "23");
    heron.Faults().ForgetNextAreaSaves(1);  // the first page saved: the network page
    Click(dialog, "ok");
    ASSERT_EQ(messages.Shown().size(), 1u);
    const std::string said = messages.Texts()[0];
    EXPECT_EQ(said.rfind(c.begins, 0), 0u) << said;
    EXPECT_NE(said.find(device.GetKindName() + " "), std::string::npos) << said;
    EXPECT_NE(said.find(c.differing), std::string::npos) << said;
    EXPECT_EQ(messages.Shown()[0].icon, MsgIcon::kError);
    EXPECT_EQ(heron.AreaPayload(kNetworkArea), before);
    EXPECT_EQ(CBackupStore(DefaultBackupFolder()).List().size(), backups + 1);
  }
}

// The row menu lists the backups of that device alone, newest first, and writes the
// chosen one back; the read-back confirms every part.
TEST_F(SettingsWindowTest, TheRowMenuRestoresAChosenBackupOfThatDevice) {
  sim::CSimCable& heron = AddCable(0, Cable(2));
  AddCable(2, Cable(8));
  CMainDlg window;
  window.show();
  ASSERT_TRUE(SearchToTheEnd(window));
  const testing::CTempDir state;
  const CStateHome home(state.Path());
  const CBackupStore store(DefaultBackupFolder());

  // The parameter dialog's OK backs up the pages it saves and reads them back.
  CDevice& device = Select(window, 2);
  {
    CParamDlg dialog(device, &window);
    SetStation(dialog, "12");
    Click(dialog, "ok");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
  ASSERT_EQ(store.List().size(), 1u);
  EXPECT_EQ(heron.AreaPayload(kNetworkArea)[kStationAddress], 12);
  const auto withStation12 = Areas(heron);
  const sim::ServiceRecords service = heron.Service();

  // Factory defaults back up everything (declining the offer to restore at once).
  for (MsgResult answer : {MsgResult::kYes, MsgResult::kOk, MsgResult::kNo}) messages.QueueAnswer(answer);
  Click(window, "factoryDefaults");
  ASSERT_EQ(store.List().size(), 2u);
  ASSERT_NE(Areas(heron), withStation12);
  // A backup of the other cable, which the Heron's list leaves out.
  Select(window, 8);
  for (MsgResult answer : {MsgResult::kYes, MsgResult::kOk, MsgResult::kNo}) messages.QueueAnswer(answer);
  Click(window, "factoryDefaults");
  ASSERT_EQ(store.List().size(), 3u);
  const std::string newestOfHeron = store.NewestOf(device.GetSerialText(), 2)->path;

  messages.Clear();
  Select(window, 2);
  QStringList listed;
  testing::WhenModal("QInputDialog", [&listed](QWidget* dialog) {
    auto* choice = dialog->findChild<QComboBox*>();
    ASSERT_NE(choice, nullptr);
    for (int i = 0; i < choice->count(); ++i) listed << choice->itemText(i);
    choice->setCurrentIndex(0);
    static_cast<QDialog*>(dialog)->accept();
  });
  RestoreFromTheRowMenu(window, 2);
  EXPECT_TRUE(testing::AllModalActionsRan());
  ASSERT_EQ(listed.size(), 2) << listed.join(" | ").toStdString();
  for (const QString& item : listed) EXPECT_TRUE(item.contains("COM1 ")) << item.toStdString();
  EXPECT_GT(listed[0], listed[1]);  // newest first

  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].icon, MsgIcon::kInformation);
  EXPECT_EQ(messages.Texts()[0],
            "zurückgeschrieben: page:network, page:modem, page:serial, page:access, bus, tuning");
  EXPECT_EQ(Areas(heron), withStation12);
  EXPECT_EQ(heron.Service().bus, service.bus);
  EXPECT_EQ(heron.Service().functions, service.functions);
  // What the restore wrote over was backed up first.
  EXPECT_EQ(store.List().size(), 4u);
  EXPECT_NE(store.NewestOf(device.GetSerialText(), 2)->path, newestOfHeron);
}

}  // namespace
}  // namespace tavix
