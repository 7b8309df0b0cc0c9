// SPDX-License-Identifier: GPL-3.0-or-later
// The access-protection page as the parameter dialog shows it: the adapter's values
// (passwords masked), its texts and tips, the save, and the repeat of a password the
// user leaves while the page is shown.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

#include "app/access_page.h"
#include "core/texts.h"
#include "param/password_scrambling.h"
#include "sim/parameter_areas.h"
#include "tests/access_mail/page_rig.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr char kTipCallbackStart[] = "Mit der Rufnummer kann ein automatischer";
constexpr char kTipUserStart[] = "Der Administrator darf auch";

class AccessPageTest : public testing::PageRig {
 protected:
  // What the adapter holds: the administrator and user 2 with passwords, user 1
  // without one.
  void Preload() {
    Bytes payload(144, 0x00);
    auto put = [&payload](std::size_t at, const std::string& text) {
      std::copy(text.begin(), text.end(), payload.begin() + static_cast<std::ptrdiff_t>(at));
    };
    auto scrambled = [&payload](std::size_t at, const std::string& text) {
      const ScrambledPassword bytes = ScramblePassword(text, true, TheApp().PasswordKeys());
      std::copy(bytes.begin(), bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, "ADMIN");
    scrambled(9, "Geheim12");
    put(17, "0301234567");
    put(49, "meier");
    put(66, "0815");
    put(98, "schulze");
    scrambled(107, "zwei");
    for (int copy : {1, 2}) {
      sim::ConfigCopy image = cable->GetConfigCopy(copy);
      std::copy(payload.begin(), payload.end(), image.begin() + 0x010);
      cable->SetConfigCopy(copy, image);
    }
  }

  std::string Stored(std::size_t offset, std::size_t count) {
    const Bytes payload = cable->AreaPayload(sim::area_code::kAccess);
    return std::string(payload.begin() + static_cast<std::ptrdiff_t>(offset),
                       payload.begin() + static_cast<std::ptrdiff_t>(offset + count));
  }
  std::string StoredPassword(std::size_t offset) {
    const std::string bytes = Stored(offset, 8);
    ScrambledPassword scrambled{};
    std::copy(bytes.begin(), bytes.end(), scrambled.begin());
    return UnscramblePassword(scrambled, true, TheApp().PasswordKeys());
  }

  // Shows the page in an active window with the check on and the focus in `from`.
  void ShowWithFocusIn(CParamPage& page, const char* from) {
    Activate(&page);
    page.SetRepeatCheck(true);
    Child(&page, from)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(Child(&page, from)->hasFocus());
  }

  // Leaves the field with Tab as a user would; `answer` runs in the repeat dialog.
  void LeaveWithTab(CParamPage& page, const char* from, std::function<void(QWidget*)> answer) {
    testing::WhenModal("tavix::CPasswordConfirmDlg", std::move(answer));
    QTest::keyClick(Child(&page, from), Qt::Key_Tab);
    Settle();
    ActivateAgain();
  }

  // Shows the window in front and active, as a window system shows the window a user
  // works in; the offscreen platform leaves no window active after a modal one closed,
  // and an inactive window gets no focus changes at all.
  void Activate(QWidget* window) {
    window_ = window;
    window->show();
    ActivateAgain();
  }
  void ActivateAgain() {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  }

  // True when the page opened a repeat dialog after `leave` (which is then closed).
  bool RepeatDialogOpenedBy(const std::function<void()>& leave) {
    bool opened = false;
    testing::WhenModal("tavix::CPasswordConfirmDlg", [&opened](QWidget* dialog) {
      opened = true;
      static_cast<QDialog*>(dialog)->reject();
    });
    leave();
    Settle();
    testing::ForgetModalActions();
    ActivateAgain();
    return opened;
  }

  QWidget* window_ = nullptr;
};

TEST_F(AccessPageTest, ShowsTheAdaptersValuesMaskedWithTextsAndTipsInBothLanguages) {
  StartAdapter(3);
  Preload();
  for (int language : {kLanguageGerman, kLanguageEnglish}) {
    TheApp().SetLanguageOffset(language);
    std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kAccess);
    ASSERT_NE(dynamic_cast<CAccessPage*>(page.get()), nullptr);
    EXPECT_EQ(page->Area(), ParameterArea::kAccess);
    page->Create();
    const std::pair<const char*, const char*> values[] = {
        {"admin_password", "Geheim12"}, {"admin_callback", "0301234567"}, {"user1_name", "meier"},
        {"user1_password", ""},         {"user1_callback", "0815"},       {"user2_name", "schulze"},
        {"user2_password", "zwei"},     {"user2_callback", ""}};
    for (const auto& [key, value] : values) EXPECT_EQ(Child(page.get(), key)->text(), value) << key;
    for (const char* key : {"admin_password", "user1_password", "user2_password"}) {
      QLineEdit* edit = Child(page.get(), key);
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << key;
      EXPECT_FALSE(edit->displayText().contains("G")) << key;
      EXPECT_EQ(edit->maxLength(), 8) << key;
      EXPECT_TRUE(edit->toolTip().startsWith(language == kLanguageGerman ? kTipUserStart : "The administrator")) << key;
    }
    for (const char* key : {"user1_name", "user2_name"}) {
      EXPECT_EQ(Child(page.get(), key)->maxLength(), 8) << key;
      EXPECT_EQ(Child(page.get(), key)->echoMode(), QLineEdit::Normal) << key;
    }
    for (const char* key : {"admin_callback", "user1_callback", "user2_callback"}) {
      EXPECT_EQ(Child(page.get(), key)->maxLength(), 31) << key;
      EXPECT_TRUE(Child(page.get(), key)->toolTip().startsWith(
          language == kLanguageGerman ? kTipCallbackStart : "A automatic call-back"))
          << key;
    }
    const bool german = language == kLanguageGerman;
    EXPECT_EQ(Child<QGroupBox>(page.get(), "group")->title(), german ? "Zugriffsschutz" : "Access Protection");
    EXPECT_EQ(Child<QLabel>(page.get(), "adminPasswordHeader")->text(), german ? "Kennwort" : "Password");
    EXPECT_EQ(Child<QLabel>(page.get(), "userCallbackHeader")->text(), german ? "Rufnummer" : "Callback number");
    EXPECT_EQ(Child<QLabel>(page.get(), "userHeader")->text(), german ? "Benutzer" : "User");
    EXPECT_EQ(Child<QLabel>(page.get(), "administrator")->text(), "Administrator");
    EXPECT_EQ(Child<QLabel>(page.get(), "adminName")->text(), "ADMIN");
  }
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_EQ(cable->Areas().saves[sim::area_code::kAccess], 0);
}

TEST_F(AccessPageTest, SavesWhatWasTypedAndANinthCharacterIsRefused) {
  StartAdapter(3);
  Preload();
  std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kAccess);
  page->Create();
  QLineEdit* password = Child(page.get(), "user1_password");
  QTest::keyClicks(password, "neu123459");
  EXPECT_EQ(password->text(), "neu12345");
  Child(page.get(), "admin_password")->clear();
  Child(page.get(), "user2_name")->setText("lehmann");
  EXPECT_TRUE(page->Save());
  EXPECT_EQ(cable->Areas().saves[sim::area_code::kAccess], 1);
  EXPECT_EQ(StoredPassword(58), "neu12345");
  EXPECT_EQ(Stored(9, 8), std::string(8, '\0'));  // no administrator password
  EXPECT_EQ(StoredPassword(107), "zwei");
  EXPECT_EQ(Stored(98, 9), std::string("lehmann\0\0", 9));
  EXPECT_EQ(Stored(17, 11), std::string("0301234567\0", 11));
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(AccessPageTest, AnAreaThatWasNotReadIsNeverOverwritten) {
  sim::AreaRecords protectedArea;
  protectedArea.status[sim::area_code::kAccess] = 0x01;
  sim::AreaRecords silentArea;
  silentArea.unanswered[sim::area_code::kAccess] = true;
  struct Case {
    const char* what;
    sim::AreaRecords areas;
    std::vector<std::string> shown;
  } cases[] = {
      {"protected area", protectedArea, {}},
      {"silent area", silentArea, {"Fehler beim Teleservicebereich empfangen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAdapter(3);
    Preload();
    cable->SetAreas(c.areas);
    messages.Clear();
    std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kAccess);
    page->Create();
    EXPECT_EQ(messages.Texts(), c.shown);
    EXPECT_EQ(Child(page.get(), "admin_password")->text(), "");
    // The tips and texts come all the same: the port opened.
    EXPECT_EQ(Child<QGroupBox>(page.get(), "group")->title(), "Zugriffsschutz");
    QTest::keyClicks(Child(page.get(), "user1_password"), "neu");
    cable->SetAreas(sim::AreaRecords{});
    const int frames = cable->Stats().framesReceived;
    EXPECT_FALSE(page->Save());
    EXPECT_EQ(cable->Stats().framesReceived, frames);
    EXPECT_EQ(StoredPassword(9), "Geheim12");
    cable->Stop();
  }
}

TEST_F(AccessPageTest, APortThatDoesNotOpenLeavesThePageEmptyAndQuiet) {
  StartAdapter(3);
  Device().Record().port.comIndex = 7;  // COM8: nothing behind it
  std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kAccess);
  page->Create();
  EXPECT_EQ(Child<QGroupBox>(page.get(), "group")->title(), "");
  EXPECT_EQ(Child<QLabel>(page.get(), "adminPasswordHeader")->text(), "");
  EXPECT_EQ(Child(page.get(), "admin_callback")->toolTip(), "");
  EXPECT_FALSE(page->Save());
  EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(AccessPageTest, AFailedSaveSaysSo) {
  StartAdapter(3);
  std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kAccess);
  page->Create();
  Child(page.get(), "user1_name")->setText("meier");
  cable->Faults().NakNextHandshakes(100);  // the save frame is refused every time
  EXPECT_FALSE(page->Save());
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Fehler beim Zugriffsbereich speichern"}));
  EXPECT_EQ(cable->Areas().saves[sim::area_code::kAccess], 0);
  EXPECT_EQ(Child(page.get(), "user1_name")->text(), "meier");
}

TEST_F(AccessPageTest, LeavingAPasswordAsksForItOnceMoreAndCancelEmptiesOnlyThatField) {
  StartAdapter(3);
  Preload();
  std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kAccess);
  page->Create();
  ShowWithFocusIn(*page, "admin_password");
  Child(page.get(), "admin_password")->clear();
  QTest::keyClicks(Child(page.get(), "admin_password"), "abc");
  // Repeated right: the password stays.
  LeaveWithTab(*page, "admin_password", [](QWidget* dialog) {
    QTest::keyClicks(dialog->findChild<QLineEdit*>("password"), "abc");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  EXPECT_EQ(Child(page.get(), "admin_password")->text(), "abc");

  // Cancelled: that field is empty, the others keep what they show.
  Child(page.get(), "user1_password")->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(Child(page.get(), "user1_password"), "xyz");
  LeaveWithTab(*page, "user1_password", [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  EXPECT_EQ(Child(page.get(), "user1_password")->text(), "");
  EXPECT_EQ(Child(page.get(), "admin_password")->text(), "abc");
  EXPECT_EQ(Child(page.get(), "user2_password")->text(), "zwei");
  EXPECT_EQ(Child(page.get(), "user1_name")->text(), "meier");
  EXPECT_TRUE(messages.Shown().empty());

  // Leaving a field that is not a password asks nothing.
  EXPECT_FALSE(RepeatDialogOpenedBy([&] {
    Child(page.get(), "user2_name")->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(Child(page.get(), "user2_name"), Qt::Key_Tab);
  }));
  EXPECT_TRUE(page->Save());
  EXPECT_EQ(StoredPassword(9), "abc");
  EXPECT_EQ(StoredPassword(58), "");
}

TEST_F(AccessPageTest, LeavingAPasswordWhileAnotherPageIsShownAsksNothing) {
  StartAdapter(3);
  Preload();
  // The parameter dialog's rule for the tabs: off at every change, on for this page.
  QTabWidget tabs;
  std::unique_ptr<CParamPage> owned = MakePage(ParameterArea::kAccess);
  CParamPage* page = owned.release();
  page->Create();
  tabs.addTab(page, "Zugriffsschutz");
  auto* other = new QLineEdit(&tabs);
  other->setObjectName("otherPage");
  tabs.addTab(other, "Netz");
  QObject::connect(&tabs, &QTabWidget::currentChanged, [&tabs, page](int) {
    page->SetRepeatCheck(false);
    if (tabs.currentWidget() == page) page->SetRepeatCheck(true);
  });
  Activate(&tabs);
  page->SetRepeatCheck(true);
  Child(page, "user2_password")->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(Child(page, "user2_password")->hasFocus());

  // The page is left with the focus in the field; then the focus moves on the other page.
  EXPECT_FALSE(RepeatDialogOpenedBy([&] { tabs.setCurrentIndex(1); }));
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(RepeatDialogOpenedBy([&] { other->setFocus(Qt::MouseFocusReason); }));
  // Turned off by the dialog and shown again: nothing asked until the field is left.
  EXPECT_FALSE(RepeatDialogOpenedBy([&] { tabs.setCurrentIndex(0); }));
  EXPECT_TRUE(RepeatDialogOpenedBy([&] {
    Child(page, "user2_password")->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(Child(page, "user2_password"), Qt::Key_Tab);
  }));
  // The check turned off leaves the field alone too.
  page->SetRepeatCheck(false);
  EXPECT_FALSE(RepeatDialogOpenedBy([&] {
    Child(page, "user2_password")->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(Child(page, "user2_password"), Qt::Key_Tab);
  }));
  EXPECT_EQ(Child(page, "user2_password")->text(), "");  // the dialog above was cancelled
}

}  // namespace
}  // namespace tavix
