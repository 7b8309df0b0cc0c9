// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog of a LAN adapter: its controls filled from the adapter's answer in
// both languages, Apply against simulated adapters in a namespace lab, and the factory
// reset's two questions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/device_list_ctrl.h"
#include "app/lan_settings_dlg.h"
#include "app/main_window.h"
#include "app/param_choice_dlg.h"
#include "sim/lan/adapter_net_state.h"
#include "app/qt_text.h"
#include "cable/device.h"
#include "cable/device_list.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_layout.h"
#include "tests/app/qt_environment.h"
#include "tests/app/window_test.h"
#include "tests/lan/lan_lab.h"
#include "tests/support/netns.h"
#include "tests/support/recorders.h"
#include "session/current_device.h"

namespace tavix {
namespace {

// T may be as general as QWidget where a test needs no more than the geometry or the enabled
// state.
template <typename T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Tries a label, then a line edit, then a button, so one call reads captions and contents alike.
// An unknown name has to be a failure of its own: the empty text returned for it would pass where
// a test expects an empty field.
QString TextOf(QWidget* parent, const char* name) {
  if (auto* label = parent->findChild<QLabel*>(name)) return label->text();
  if (auto* edit = parent->findChild<QLineEdit*>(name)) return edit->text();
  if (auto* button = parent->findChild<QAbstractButton*>(name)) return button->text();
  ADD_FAILURE() << "no control " << name;
  return {};
}

// Looks for the common base class of the buttons, so it works for push buttons and check boxes
// alike.
void Click(QWidget* parent, const char* name) {
  QTest::mouseClick(Child<QAbstractButton>(parent, name), Qt::LeftButton);
}

// Holds what the tests on simulated adapters share: a discovery that fills list and picks the
// current device, and a way to read the recorded messages as text ids.
class LanSettingsDlgTest : public testing::TWindowTest<> {
 protected:
  // The ids among the texts shown, in order.
  std::vector<int> ShownIds() const { return ShownIds(messages); }
  // Turns texts back into ids by comparing them with the loaded ones, so the language must be the
  // one in which they were shown. A text outside this selection is dropped. Being static, it also
  // serves a test that has its own recorder.
  static std::vector<int> ShownIds(const testing::CMessageRecorder& shown) {
    std::vector<int> ids;
    for (const std::string& text : shown.Texts()) {
      for (int id : {text_ids::kLanSettingsConfirmed, text_ids::kLanSettingsNotConfirmed, text_ids::kLanSocketError,
                     text_ids::kLanResetQuestion, text_ids::kLanResetCancelQuestion, text_ids::kLanResetSent}) {
        if (text == LoadText(id)) ids.push_back(id);
      }
    }
    return ids;
  }
  // A discovery as the search runs it; the adapter's row becomes the current device.
  CDevice* DiscoverAndSelect(const Ipv4Address& address) {
    // Answers and rows of an earlier discovery go first; otherwise an adapter that no longer
    // answers could still be found below.
    SharedLanAnswers().Clear();
    list.DeleteAllRows();
    CDevice probe;
    probe.Record().port = LanCandidatePort();
    // One probe on the LAN's candidate port stands for the whole network: Identify puts what it
    // finds into list, which is then searched for the address.
    probe.Identify(list);
    for (std::size_t i = 0; i < list.Count(); ++i) {
      if (list.DeviceAt(i)->Record().port.ipAddress == address) {
        // RunLanSettingsDialog is given no device and works on the current one, so it has to be
        // set before. The pointer comes from list; do not keep it across another call, which
        // deletes the rows.
        SetCurrentDevice(list.DeviceAt(i));
        return list.DeviceAt(i);
      }
    }
    ADD_FAILURE() << "adapter not found";
    return nullptr;
  }

  // A member and not a local of DiscoverAndSelect, because the current device is used long after
  // that call has returned.
  CDeviceListModel list;
};

// The backups in the state folder's backup folder.
std::size_t BackupCount(const std::string& stateHome) {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(stateHome + "/tavix/backups", error)) {
    count += entry.path().extension() == ".json" ? 1 : 0;
  }
  return count;
}

// The requests that reached the adapter's settings service, taken or not.
int RequestsHeard(const sim::LanAdapterStats& stats) {
  return stats.settingsTaken + stats.requestsIgnored + stats.factoryResets;
}

sim::LanAdapterConfig Adapter(const std::string& name) {
  sim::LanAdapterConfig config;
  config.kind = kKindEgret;
  config.name = name;
  return config;
}

// An Egret at 198.18.0.9 and the answer it gave.
struct AnsweredAdapter {
  CDevice device{IdentityOfKind(kKindEgret)};
  LanAnswer answer{};
  AnsweredAdapter(const std::string& name, bool dhcp) {
    const MacAddress mac{2, 0, 0, 1, 0, 5};
    device.Record().port.portKind = kPortLan;
    device.Record().port.ipAddress = {198, 18, 0, 9};
    device.Record().port.macAddress = mac;
    std::vector<std::uint8_t> bytes = testing::GoodAnswer({198, 18, 0, 9}, mac, name);
    bytes[lan::answer::kDhcp] = dhcp ? 0xAA : 0xFF;
    answer = StoreLanAnswer(bytes.data(), bytes.size());
  }
};

TEST_F(LanSettingsDlgTest, ControlsAndCaptionsInBothLanguages) {
  struct Case {
    int language;
    const char *title, *device, *ip, *name, *factory, *group, *dhcp, *mask, *gateway, *apply, *cancel;
  } cases[] = {
      {kLanguageGerman, "Einstellungen des ausgewählten Geräts", "Gerät", "IP Adresse", "Gerätename",
       "Werkseinstellungen", "Konfiguration", "DHCP-Client aktiv", "Subnetzmaske", "Gateway Adresse", "Übernehmen",
       "Abbrechen"},
      {kLanguageEnglish, "Settings of the choosen device", "Device", "IP address", "Device name", "Factory defaults",
       "Configuration", "DHCP-client active", "Subnetmask", "Gateway address", "Apply", "Abort"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Comes before the dialog is built, as nothing tells the dialog of a change of language later.
    TheApp().SetLanguageOffset(c.language);
    AnsweredAdapter adapter("EGRET-1  ", false);
    CLanSettingsDlg dialog(&adapter.device, {adapter.answer});
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
    const std::pair<const char*, const char*> captions[] = {
        {"deviceLabel", c.device},     {"currentNameLabel", c.name}, {"currentIpLabel", c.ip},
        {"ipAddressLabel", c.ip},      {"subnetMaskLabel", c.mask},  {"gatewayLabel", c.gateway},
        {"nameLabel", c.name},         {"dhcp", c.dhcp},             {"factoryDefaults", c.factory},
        {"apply", c.apply},            {"cancel", c.cancel}};
    // The name and IP captions appear twice in the list because the dialog has them twice: beside
    // the current values and beside the editable fields.
    for (const auto& [control, text] : captions) EXPECT_EQ(TextOf(&dialog, control), QString::fromUtf8(text)) << control;
    EXPECT_EQ(Child<QGroupBox>(&dialog, "configuration")->title(), QString::fromUtf8(c.group));

    EXPECT_EQ(TextOf(&dialog, "currentDevice"), Txt(kKindNameTextBase + kKindEgret));
    // The answer carries the name with two blanks at its end. They must be gone in the label, in
    // the edit field and in the device's own name.
    EXPECT_EQ(TextOf(&dialog, "currentName"), "EGRET-1") << "trailing blanks removed";
    EXPECT_EQ(TextOf(&dialog, "currentIp"), "198.18.0.9");
    EXPECT_EQ(TextOf(&dialog, "ipAddress"), "198.18.0.9");
    EXPECT_EQ(TextOf(&dialog, "subnetMask"), "255.255.255.0");
    EXPECT_EQ(TextOf(&dialog, "gateway"), "0.0.0.0");
    EXPECT_EQ(TextOf(&dialog, "name"), "EGRET-1");
    // Building the dialog has a side effect on the device it is given: its name is set from the
    // answer.
    EXPECT_EQ(adapter.device.GetName(), "EGRET-1") << "the device takes the answer's name";
    EXPECT_TRUE(Child<QPushButton>(&dialog, "apply")->isDefault());
  }
}

// Where the controls sit: the current values on the left of the factory reset, the
// editable fields inside the group and above the two closing buttons.
TEST_F(LanSettingsDlgTest, Arrangement) {
  AnsweredAdapter adapter("A", false);
  CLanSettingsDlg dialog(&adapter.device, {adapter.answer});
  // The dialog is not shown here, so these are the positions that its construction leaves.
  const QRect group = Child<QWidget>(&dialog, "configuration")->geometry();
  const QRect factory = Child<QWidget>(&dialog, "factoryDefaults")->geometry();
  EXPECT_LT(Child<QWidget>(&dialog, "currentIp")->geometry().right(), factory.left());
  EXPECT_LT(factory.bottom(), group.top());
  // Starts below 0, so the first field passes even at the very top.
  int lastTop = -1;
  for (const char* name : {"dhcp", "ipAddress", "subnetMask", "gateway", "name"}) {
    const QRect rect = Child<QWidget>(&dialog, name)->geometry();
    // A geometry is relative to the widget's parent. The comparison makes sense because the group
    // box and the fields are placed in the same parent; moving the fields into the box as its
    // children would change their coordinates.
    EXPECT_TRUE(group.contains(rect)) << name;
    EXPECT_GT(rect.top(), lastTop) << name << " below the one before";
    lastTop = rect.top();
  }
  for (const char* button : {"apply", "cancel"}) {
    EXPECT_GT(Child<QWidget>(&dialog, button)->geometry().top(), group.bottom()) << button;
    EXPECT_TRUE(dialog.rect().contains(Child<QWidget>(&dialog, button)->geometry())) << button;
  }
}

TEST_F(LanSettingsDlgTest, DhcpBoxEnablesTheAddressFields) {
  // The address fields are open when DHCP ends up off, which depends on the start state and on the
  // number of clicks. Off with one click gives on and locks them, off with two clicks gives off
  // again and opens them.
  struct Case {
    const char* what;
    bool answerDhcp;
    int clicks;
    bool fieldsEnabled;
  } cases[] = {
      {"DHCP off in the answer", false, 0, true},
      {"DHCP on in the answer", true, 0, false},
      {"ticked by the user", false, 1, false},
      {"cleared by the user", true, 1, true},
      {"ticked and cleared", false, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnsweredAdapter adapter("A", c.answerDhcp);
    CLanSettingsDlg dialog(&adapter.device, {adapter.answer});
    for (int i = 0; i < c.clicks; ++i) Click(&dialog, "dhcp");
    for (const char* field : {"ipAddress", "subnetMask", "gateway"}) {
      EXPECT_EQ(Child<QWidget>(&dialog, field)->isEnabled(), c.fieldsEnabled) << field;
    }
    // The name is no matter of DHCP and can be edited in either state.
    EXPECT_TRUE(Child<QWidget>(&dialog, "name")->isEnabled());
  }
}

TEST_F(LanSettingsDlgTest, WithoutAnAnswerTheFieldsStayEmpty) {
  AnsweredAdapter adapter("A", false);
  // The answer still has the device's IP address but now another hardware address, so it must not
  // be taken for this device's answer.
  adapter.device.Record().port.macAddress = {2, 0, 0, 9, 9, 9};
  CLanSettingsDlg dialog(&adapter.device, {adapter.answer});
  for (const char* field : {"ipAddress", "subnetMask", "gateway", "name", "currentName"}) {
    EXPECT_EQ(TextOf(&dialog, field), "") << field;
  }
  // The current address comes from the device's port and not from an answer, so it is there even
  // now.
  EXPECT_EQ(TextOf(&dialog, "currentIp"), "198.18.0.9");
  EXPECT_EQ(dialog.Model().AdapterHardwareAddress(), MacAddress{});
}

// Apply with the user's edits: an adapter that takes them confirms, and the dialog ends
// with the code that starts a new search; one that keeps its settings does not.
TEST_F(LanSettingsDlgTest, ApplySendsTheEditedSettingsToTheAdapter) {
  struct Case {
    const char* what;
    bool takesSettings;
    int result;
    int shown;
    const char* nameAfter;
  } cases[] = {
      {"taken and confirmed", true, kLanDialogSearchAgain, text_ids::kLanSettingsConfirmed, "NEW-NAME"},
      {"kept: three attempts, no confirmation", false, kLanDialogCancelled, text_ids::kLanSettingsNotConfirmed, "OLD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CNetnsLab lab(1);
    ASSERT_TRUE(lab.Ready());
    testing::RunInNetns(lab.Pc(), [&] {
      sim::LanAdapterConfig config = Adapter("OLD");
      config.takeSettings = c.takesSettings;
      auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
      ASSERT_TRUE(adapter);
      ASSERT_NE(DiscoverAndSelect(lab.DeviceAddress(1)), nullptr);
      testing::WhenModal("tavix::CLanSettingsDlg", [](QWidget* dialog) {
        EXPECT_EQ(TextOf(dialog, "name"), "OLD");
        Child<QLineEdit>(dialog, "name")->setText("NEW-NAME");
        Child<QLineEdit>(dialog, "gateway")->setText("198.18.0.254");
        Click(dialog, "apply");
      });
      EXPECT_EQ(RunLanSettingsDialog(nullptr), c.result);
      EXPECT_TRUE(testing::AllModalActionsRan());
      EXPECT_EQ(ShownIds(), std::vector<int>{c.shown});
      EXPECT_EQ(sim::NameOf(adapter->Settings().name), c.nameAfter);
      if (c.takesSettings) {
        EXPECT_EQ(adapter->Stats().settingsTaken, 1);
        EXPECT_EQ(adapter->Settings().gateway, (Ipv4Address{198, 18, 0, 254}));
      } else {
        EXPECT_EQ(adapter->Stats().requestsIgnored, 3);
      }
    });
  }
}

// Apply backs up the adapter's settings first and reads them back after: a name the
// adapter kept is named after message 123. A backup that cannot be written asks, and No
// sends nothing. Some seconds: three unconfirmed attempts in the first case.
TEST_F(LanSettingsDlgTest, ApplyBacksUpFirstAndReadsBack) {
  const std::string stateHome = std::getenv("XDG_STATE_HOME");
  const std::string notAFolder = stateHome + "/not-a-folder";
  std::ofstream(notAFolder) << "x";
  struct Case {
    const char* what;
    bool folderWritable;
    int requestsHeard;
  } cases[] = {
      {"backed up, the name kept by the adapter", true, 3},
      {"no backup, and No to going on without one", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CNetnsLab lab(1);
    ASSERT_TRUE(lab.Ready());
    testing::RunInNetns(lab.Pc(), [&] {
      sim::LanAdapterConfig config = Adapter("KEPT");
      config.keepName = true;
      auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
      ASSERT_TRUE(adapter);
      ASSERT_NE(DiscoverAndSelect(lab.DeviceAddress(1)), nullptr);
      const std::string mac = ToText(adapter->Facts().hardwareAddress);
      const std::size_t backupsBefore = BackupCount(stateHome);
      if (!c.folderWritable) ::setenv("XDG_STATE_HOME", notAFolder.c_str(), 1);
      testing::CMessageRecorder shown;
      shown.QueueAnswer(MsgResult::kNo);
      TheApp().SetMessageSink(&shown);
      testing::WhenModal("tavix::CLanSettingsDlg", [](QWidget* dialog) {
        Child<QLineEdit>(dialog, "name")->setText("NEW-NAME");
        Click(dialog, "apply");
      });
      EXPECT_EQ(RunLanSettingsDialog(nullptr), kLanDialogCancelled);
      EXPECT_TRUE(testing::AllModalActionsRan());
      TheApp().SetMessageSink(&messages);
      ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
      const std::vector<std::string> texts = shown.Texts();
      EXPECT_EQ(RequestsHeard(adapter->Stats()), c.requestsHeard);
      EXPECT_EQ(sim::NameOf(adapter->Settings().name), "KEPT");
      if (c.folderWritable) {
        EXPECT_EQ(BackupCount(stateHome), backupsBefore + 1);
        EXPECT_EQ(texts, (std::vector<std::string>{
                             LoadText(text_ids::kLanSettingsNotConfirmed),
                             FormatText(LoadText(text_ids::kLanReadBackDiffers), mac.c_str(), "name")}));
      } else {
        ASSERT_EQ(texts.size(), 1u);
        const std::string question = LoadText(text_ids::kBackupFailedStopQuestion);
        EXPECT_EQ(texts[0].rfind(question.substr(0, question.find("%s")), 0), 0u) << texts[0];
        EXPECT_EQ(shown.Shown()[0].buttons, MsgButtons::kYesNo);
      }
    });
  }
}

// The adapter's name bytes are no text in any encoding: what the user leaves goes back
// byte for byte, what the user types goes out one byte a character, never cut halfway.
// Some seconds: each case waits for the discovery and the confirming answer.
TEST_F(LanSettingsDlgTest, TheNameKeepsTheAdaptersBytes) {
  struct Case {
    const char* what;
    std::uint8_t fill;
    const char* typed;  // nothing: the name is left as it is
    sim::NameField expected;
  } cases[] = {
      {"0xFF padding left alone", 0xFF, nullptr, sim::MakeNameField("ABC", 0xFF)},
      {"0xCC padding left alone", 0xCC, nullptr, sim::MakeNameField("ABC", 0xCC)},
      {"a name with an umlaut typed", 0xFF, "Z\u00e4h", sim::MakeNameField("Z\xe4h", 0x00)},
      {"sixteen characters typed and a seventeenth", 0xFF, "ABCDEFGHIJKLMNOPQ",
       sim::MakeNameField("ABCDEFGHIJKLMNOP", 0x00)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::CNetnsLab lab(1);
    ASSERT_TRUE(lab.Ready());
    testing::RunInNetns(lab.Pc(), [&] {
      sim::LanAdapterConfig config = Adapter("ABC");
      config.nameFill = c.fill;
      auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), config);
      ASSERT_TRUE(adapter);
      ASSERT_NE(DiscoverAndSelect(lab.DeviceAddress(1)), nullptr);
      testing::WhenModal("tavix::CLanSettingsDlg", [&c](QWidget* dialog) {
        auto* name = Child<QLineEdit>(dialog, "name");
        // Every byte of the field shows as one character.
        EXPECT_EQ(name->text().size(), 16);
        EXPECT_TRUE(name->text().startsWith("ABC"));
        if (c.typed) {
          name->clear();
          name->insert(QString::fromUtf8(c.typed));  // as typed: the field's length limit holds
        }
        Click(dialog, "apply");
      });
      EXPECT_EQ(RunLanSettingsDialog(nullptr), kLanDialogSearchAgain);
      EXPECT_TRUE(testing::AllModalActionsRan());
      EXPECT_EQ(adapter->Settings().name, c.expected);
    });
  }
}

// The parameterization choice hands the settings dialog's cancel result on.
TEST_F(LanSettingsDlgTest, TheChoiceEndsWithTheSettingsDialogsCancelResult) {
  AnsweredAdapter adapter("A", false);
  SharedLanAnswers().Clear();
  SetCurrentDevice(&adapter.device);
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "the cancel button");
    CParamChoiceDlg choice(adapter.device);
    testing::WhenModal("tavix::CLanSettingsDlg", [escape](QWidget* dialog) {
      if (escape) {
        QTest::keyClick(dialog, Qt::Key_Escape);
      } else {
        Click(dialog, "cancel");
      }
    });
    Click(&choice, "secondChoice");
    EXPECT_TRUE(testing::AllModalActionsRan());
    EXPECT_EQ(choice.result(), kLanDialogCancelled);
  }
  SetCurrentDevice(nullptr);
}

// The two questions: only Yes and then No sends the reset and ends the dialog; either
// refusal leaves it open with nothing sent.
TEST_F(LanSettingsDlgTest, FactoryResetQuestions) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), Adapter("A"));
    ASSERT_TRUE(adapter);
    ASSERT_NE(DiscoverAndSelect(lab.DeviceAddress(1)), nullptr);
    struct Case {
      const char* what;
      std::vector<MsgResult> answers;
      bool closed;
      std::vector<int> shown;
    } cases[] = {
        {"No to the first", {MsgResult::kNo}, false, {text_ids::kLanResetQuestion}},
        {"Yes to the second cancels",
         {MsgResult::kYes, MsgResult::kYes},
         false,
         {text_ids::kLanResetQuestion, text_ids::kLanResetCancelQuestion}},
        {"Yes, then No: sent",
         {MsgResult::kYes, MsgResult::kNo},
         true,
         {text_ids::kLanResetQuestion, text_ids::kLanResetCancelQuestion, text_ids::kLanResetSent}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      testing::CMessageRecorder questions;
      TheApp().SetMessageSink(&questions);
      for (MsgResult answer : c.answers) questions.QueueAnswer(answer);
      CLanSettingsDlg dialog(CurrentDevice(), SharedLanAnswers().All());
      dialog.show();
      Click(&dialog, "factoryDefaults");
      EXPECT_EQ(dialog.isVisible(), !c.closed);
      if (c.closed) {
        EXPECT_EQ(dialog.result(), kLanDialogSearchAgain);
      }
      EXPECT_EQ(ShownIds(questions), c.shown);
      TheApp().SetMessageSink(&messages);
    }
    // The refused cases ran first: a single reset heard means they sent nothing. The
    // adapter takes the datagram on its own thread; the wait only guards against a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return adapter->Stats().factoryResets > 0; }, 10000));
    EXPECT_EQ(adapter->Stats().factoryResets, 1);
    // The reset that went out was preceded by the backup of the adapter that answered.
    EXPECT_EQ(BackupCount(std::getenv("XDG_STATE_HOME")), 1u);
  });
}

// Parameterize on a LAN adapter in the main window: the choice, the settings dialog, and once the
// settings went out, a new search with the LAN box ticked that shows the new name.
TEST_F(LanSettingsDlgTest, ParameterizeOpensTheDialogAndSearchesAgain) {
  testing::CNetnsLab lab(1);
  ASSERT_TRUE(lab.Ready());
  testing::RunInNetns(lab.Pc(), [&] {
    auto adapter = testing::StartAdapterIn(lab.Device(1), lab.Pc(), Adapter("OLD"));
    ASSERT_TRUE(adapter);
    // Set before the window is built, which takes its LAN box from here: the box starts ticked,
    // and the click on it further down clears it.
    TheApp().serial = 0;
    TheApp().usb = 0;
    TheApp().lan = 1;
    CMainDlg window;
    auto searchEnded = [&] { return QTest::qWaitFor([&] { return !window.Searching(); }, 120000); };
    // Looks the row up by kind, selects it as a user would and returns its device, or null if
    // there is none. The cast gives both returns the same type, which a lambda without a declared
    // return type needs.
    auto selectEgret = [&] {
      for (int row = 0; row < window.DeviceList().rowCount(); ++row) {
        CDevice* device = window.DeviceList().DeviceOfRow(row);
        if (device && device->GetKind() == kKindEgret) {
          window.DeviceList().selectRow(row);
          return device;
        }
      }
      return static_cast<CDevice*>(nullptr);
    };
    Click(&window, "search");
    ASSERT_TRUE(searchEnded());
    ASSERT_NE(selectEgret(), nullptr);
    ASSERT_TRUE(Child<QWidget>(&window, "parameterize")->isEnabled());

    // Parameterize asks first what to parameterize: the network settings.
    auto chooseNetworkSettings = [] {
      testing::WhenModal("tavix::CParamChoiceDlg", [](QWidget* dialog) { Click(dialog, "secondChoice"); });
    };
    // Cancelled: nothing changes, no search.
    Click(&window, "lan");
    // Both actions are set up before the click, which does not return until the choice and the
    // settings dialog have closed.
    chooseNetworkSettings();
    testing::WhenModal("tavix::CLanSettingsDlg", [](QWidget* dialog) { Click(dialog, "cancel"); });
    Click(&window, "parameterize");
    EXPECT_FALSE(Child<QCheckBox>(&window, "lan")->isChecked());
    // Can be asked at once, because a search would have been started before the click returned.
    EXPECT_FALSE(window.Searching());

    chooseNetworkSettings();
    testing::WhenModal("tavix::CLanSettingsDlg", [](QWidget* dialog) {
      Child<QLineEdit>(dialog, "name")->setText("NEW-NAME");
      Click(dialog, "apply");
    });
    Click(&window, "parameterize");
    EXPECT_TRUE(testing::AllModalActionsRan());
    // The cancelled round left no message behind, so the confirmation stands alone.
    EXPECT_EQ(ShownIds(), std::vector<int>{text_ids::kLanSettingsConfirmed});
    EXPECT_TRUE(Child<QCheckBox>(&window, "lan")->isChecked());
    EXPECT_EQ(window.SearchLan(), 1);
    ASSERT_TRUE(searchEnded());
    // The row is looked up again after the new search instead of using the device found before it.
    CDevice* found = selectEgret();
    ASSERT_NE(found, nullptr) << "found again by the new search";
    // The edit was made in a dialog that is gone, so the new name in the list shows that the
    // adapter kept it and gave it in its answer.
    EXPECT_EQ(found->GetName(), "NEW-NAME");
  });
}

}  // namespace
}  // namespace tavix
