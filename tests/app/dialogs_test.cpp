// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/about_dlg.h"
#include "app/language_dlg.h"
#include "app/password_confirm_dlg.h"
#include "app/password_dlg.h"
#include "app/port_chooser_dlg.h"
#include "app/version_text_dlg.h"
#include "core/oem_logo.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/app/qt_environment.h"
#include "tests/app/window_test.h"
#include "tests/support/recorders.h"

namespace tavix {
namespace {

// Opens the dialogs, operates them with simulated clicks and keys and checks their texts, result
// codes and the values they hand back. Since exec() blocks, a test first arms an action with
// WhenModal, which runs once a dialog of the named class is up and has to close it again. Child
// finds widgets by object name, so names such as ok, cancel and password are part of what the
// dialogs must keep. Texts follow the language set in TheApp, and those checked without setting
// one are German. Message boxes are read back from the fixture's recorder.
template <typename T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Click(QWidget* parent, const char* name) { QTest::mouseClick(Child<QPushButton>(parent, name), Qt::LeftButton); }

class DialogTest : public testing::TWindowTest<> {};

TEST_F(DialogTest, LanguageDialogTextsInBothLanguages) {
  struct Case {
    int language;
    const char *title, *group, *german, *english, *ok, *cancel;
  } cases[] = {
      {kLanguageGerman, "Konfiguration", "Spracheinstellung", "Deutsch / German", "Englisch / English", "OK",
       "Abbruch"},
      {kLanguageEnglish, "Configuration", "Language selection", "German / Deutsch", "English / Englisch", "OK",
       "Cancel"},
  };
  for (const Case& c : cases) {
    // The texts are read without exec(), so the constructor has to fill them in, in the language
    // set by then.
    TheApp().SetLanguageOffset(c.language);
    CLanguageDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), c.title);
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), c.group);
    EXPECT_EQ(Child<QRadioButton>(&dialog, "german")->text(), c.german);
    EXPECT_EQ(Child<QRadioButton>(&dialog, "english")->text(), c.english);
    EXPECT_EQ(Child<QPushButton>(&dialog, "ok")->text(), c.ok);
    EXPECT_EQ(Child<QPushButton>(&dialog, "cancel")->text(), c.cancel);
  }
}

TEST_F(DialogTest, LanguageDialogReturnsTheChoice) {
  // The last case clicks English and then cancels: Choice() must still be German, so the radio
  // buttons may only be taken over on ok.
  struct Case {
    const char* what;
    int preset;
    const char* radioToClick;  // nullptr: none
    const char* button;
    int result;
    int choice;
  } cases[] = {
      {"English kept", CLanguageDlg::kEnglish, nullptr, "ok", QDialog::Accepted, CLanguageDlg::kEnglish},
      {"German kept", CLanguageDlg::kGerman, nullptr, "ok", QDialog::Accepted, CLanguageDlg::kGerman},
      {"German to English", CLanguageDlg::kGerman, "english", "ok", QDialog::Accepted, CLanguageDlg::kEnglish},
      {"English to German", CLanguageDlg::kEnglish, "german", "ok", QDialog::Accepted, CLanguageDlg::kGerman},
      {"cancelled", CLanguageDlg::kGerman, "english", "cancel", QDialog::Rejected, CLanguageDlg::kGerman},
  };
  for (const Case& c : cases) {
    CLanguageDlg dialog;
    dialog.SetChoice(c.preset);
    EXPECT_TRUE(Child<QRadioButton>(&dialog, c.preset == CLanguageDlg::kEnglish ? "english" : "german")->isChecked());
    testing::WhenModal("tavix::CLanguageDlg", [&c](QWidget* w) {
      if (c.radioToClick) QTest::mouseClick(Child<QRadioButton>(w, c.radioToClick), Qt::LeftButton);
      Click(w, c.button);
    });
    EXPECT_EQ(dialog.exec(), c.result) << c.what;
    EXPECT_EQ(dialog.Choice(), c.choice) << c.what;
  }
}

TEST_F(DialogTest, VersionTextShowsOneLinePerPieceAndEndsOnTheLast) {
  // Both \r and \n end a piece and empty pieces are dropped, so \r\n gives one break and leading
  // or trailing ones give no line. Other blanks stay, as the tab shows.
  struct Case {
    const char* text;
    QStringList lines;
  } cases[] = {
      {"V 1.14 - 2009\r\nneue Kabel\r\n", {"V 1.14 - 2009", "neue Kabel"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"\n\n\r\nx\n\n", {"x"}},
      {"", {}},
      {"\tEinzug", {"\tEinzug"}},
  };
  for (const Case& c : cases) {
    CVersionTextDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Versionstext");
    dialog.SetText(c.text);
    QListWidget* list = dialog.Lines();
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    EXPECT_EQ(lines, c.lines) << c.text;
    // Two lines select row 1; the empty text gives -1, which is Qt's value for no current row.
    EXPECT_EQ(list->currentRow(), static_cast<int>(c.lines.size()) - 1) << c.text;
  }
}

TEST_F(DialogTest, PasswordDialogHidesAndLimitsTheText) {
  for (int language : {kLanguageGerman, kLanguageEnglish}) {
    TheApp().SetLanguageOffset(language);
    CPasswordDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), language == kLanguageGerman ? "Passworteingabe" : "Password, please");
    EXPECT_EQ(Child<QPushButton>(&dialog, "cancel")->text(), "Abbruch") << "the same in both languages";
    EXPECT_EQ(Child<QLabel>(&dialog, "label")->text(), "");
    auto* edit = Child<QLineEdit>(&dialog, "password");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    testing::WhenModal("tavix::CPasswordDlg", [](QWidget* w) {
      // Nine digits are typed and the last one is refused, leaving 12345678.
      QTest::keyClicks(Child<QLineEdit>(w, "password"), "123456789");
      QTest::keyClick(Child<QLineEdit>(w, "password"), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), "12345678");
    EXPECT_EQ(edit->displayText().contains('1'), false);
  }
  CPasswordDlg cancelled;
  testing::WhenModal("tavix::CPasswordDlg", [](QWidget* w) {
    QTest::keyClicks(Child<QLineEdit>(w, "password"), "59034");
    Click(w, "cancel");
  });
  EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
}

TEST_F(DialogTest, PasswordConfirmationStaysOpenUntilThePasswordsMatch) {
  CPasswordConfirmDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "Kennwort wiederholen");
  EXPECT_EQ(Child<QLabel>(&dialog, "label")->text(), "Kennwort wiederholen");
  // The dialog must survive three failed tries inside one exec(), so the action keeps working on
  // the same widget and only its last click ends Ask().
  testing::WhenModal("tavix::CPasswordConfirmDlg", [this](QWidget* w) {
    auto* edit = Child<QLineEdit>(w, "password");
    EXPECT_EQ(w->focusWidget(), edit);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->maxLength(), 8);
    // Case, a trailing blank and a missing letter each count as different, and each try adds one
    // message.
    for (const char* wrong : {"Abc", "abc ", "ab"}) {
      edit->clear();
      QTest::keyClicks(edit, wrong);
      Click(w, "ok");
      EXPECT_TRUE(w->isVisible()) << wrong;
    }
    EXPECT_EQ(messages.Shown().size(), 3u);
    edit->clear();
    QTest::keyClicks(edit, "abc");
    Click(w, "ok");
  });
  EXPECT_EQ(dialog.Ask("abc"), QDialog::Accepted);
  ASSERT_EQ(messages.Shown().size(), 3u);
  EXPECT_EQ(messages.Shown()[0].text, "Passwörter stimmen nicht überein");

  TheApp().SetLanguageOffset(kLanguageEnglish);
  CPasswordConfirmDlg escaped;
  EXPECT_EQ(escaped.windowTitle(), "Verify password");
  testing::WhenModal("tavix::CPasswordConfirmDlg", [](QWidget* w) {
    QTest::keyClicks(Child<QLineEdit>(w, "password"), "x");
    // Escape leaves without comparing, so the x adds no message and the count stays 3.
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_EQ(escaped.Ask("abc"), QDialog::Rejected);
  EXPECT_EQ(messages.Shown().size(), 3u);
}

TEST_F(DialogTest, PortChooserResultIsTheEntryIndex) {
  // The combo index itself is the result: 0 for USB, n for COMn. QDialog::Rejected is also 0 and
  // Accepted is 1, so a caller has to compare with kNoChoice and kCancelled instead of those two.
  struct Case {
    const char* what;
    int select;  // -1: nothing
    std::function<void(QWidget*)> end;
    int result;
  } cases[] = {
      {"nothing chosen", -1, [](QWidget* w) { Click(w, "ok"); }, CPortChooserDlg::kNoChoice},
      {"USB", 0, [](QWidget* w) { Click(w, "ok"); }, 0},
      {"COM3", 3, [](QWidget* w) { Click(w, "ok"); }, 3},
      {"COM256", 256, [](QWidget* w) { Click(w, "ok"); }, 256},
      {"cancelled", 3, [](QWidget* w) { Click(w, "cancel"); }, CPortChooserDlg::kCancelled},
      {"escape", 3, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, CPortChooserDlg::kCancelled},
  };
  for (const Case& c : cases) {
    CPortChooserDlg dialog;
    QComboBox* ports = dialog.Ports();
    // USB plus COM1 to COM256.
    ASSERT_EQ(ports->count(), 257);
    EXPECT_EQ(ports->itemText(0), "USB");
    EXPECT_EQ(ports->itemText(3), "COM3");
    EXPECT_EQ(ports->itemText(256), "COM256");
    EXPECT_EQ(ports->currentIndex(), -1);
    testing::WhenModal("tavix::CPortChooserDlg", [&c](QWidget* w) {
      if (c.select >= 0) w->findChild<QComboBox*>("ports")->setCurrentIndex(c.select);
      c.end(w);
    });
    EXPECT_EQ(dialog.exec(), c.result) << c.what;
  }
  TheApp().SetLanguageOffset(kLanguageEnglish);
  CPortChooserDlg english;
  EXPECT_EQ(english.windowTitle(), "Choose port");
  EXPECT_EQ(Child<QPushButton>(&english, "cancel")->text(), "Cancel");
}

// A 4-bit bitmap whose every pixel has colour 1 = pure red.
std::vector<std::uint8_t> RedLogo(int width, int height) {
  using namespace oem_bmp;
  // Rows of a bitmap are padded to 32 bits: 40 pixels take 160 bits, (160 + 31) / 32 = 5 words, so
  // 20 bytes.
  int stride = ((width * 4 + 31) / 32) * 4;
  // Two pixels share a byte, so 0x11 sets both to colour 1. The headers start out with the same
  // filler until the lines below write their fields.
  std::vector<std::uint8_t> b(kHeadersEnd + static_cast<std::size_t>(stride * height), 0x11);
  // Stores the low byte first, as the format demands: 40 in 4 bytes becomes 28 00 00 00.
  auto put = [&b](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(kTypeOffset, kType, 2);
  put(kFileSizeOffset, static_cast<std::uint32_t>(b.size()), 4);
  put(kBitsOffsetOffset, static_cast<std::uint32_t>(kHeadersEnd), 4);
  put(kFileHeaderSize, 40, 4);
  put(kWidthOffset, static_cast<std::uint32_t>(width), 4);
  // A positive height means that the bottom row is stored first.
  put(kHeightOffset, static_cast<std::uint32_t>(height), 4);
  put(kPlanesOffset, 1, 2);
  put(kBitCountOffset, 4, 2);
  put(kCompressionOffset, 0, 4);
  put(kFileHeaderSize + 16, 0, 4);
  // Clears the filler from the colour table, and so has to come before the red entry is set.
  std::fill(b.begin() + kColourTableOffset, b.begin() + kHeadersEnd, 0);
  // A table entry is stored as blue, green, red and a spare byte, hence the + 2.
  b[kColourTableOffset + kColourSize + 2] = 0xFF;  // colour 1: red
  return b;
}

TEST_F(DialogTest, AboutBoxDrawsTheLogoAndShowsTheProgramHistory) {
  COemLogo logo;
  ASSERT_EQ(logo.Parse(RedLogo(40, 20)), OemLogoStatus::kLoaded);
  for (int language : {kLanguageGerman, kLanguageEnglish}) {
    TheApp().SetLanguageOffset(language);
    CAboutDlg about(&logo, [] { return std::string("V 1.14\r\nerste Zeile\r\n"); });
    EXPECT_EQ(about.windowTitle(), language == kLanguageGerman ? "Info über TAVIX" : "Info about TAVIX");
    EXPECT_EQ(Child<QLabel>(&about, "version")->text(), "Tavix V 1.14");
    EXPECT_EQ(Child<QPushButton>(&about, "info")->text(), "Info");
    EXPECT_TRUE(Child<QPushButton>(&about, "ok")->isDefault());
    // Bottom-up: the 20 rows sit on the lower edge of the 102-pixel area.
    EXPECT_EQ(about.LogoPosition(), QPoint(60, 47 + 102 - 20));
    QImage shot = about.grab().toImage();
    // The logo covers x 60 to 99 and y 129 to 148. The first two points are its lower left and
    // upper right corners; the other two lie one pixel to the right of it and one above it.
    EXPECT_EQ(shot.pixelColor(60, 47 + 102 - 1), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(60 + 39, 47 + 102 - 20), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(60 + 40, 47 + 102 - 1), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(60, 47 + 102 - 21), QColor(255, 0, 0));
  }
  CAboutDlg about(&logo, [] { return std::string("V 1.14\r\nerste Zeile\r\n"); });
  QStringList shown;
  // Info opens the viewer from inside the about box's own exec(), so the second action runs nested
  // in the first one's click. Once the viewer is closed, the third action ends the about box.
  testing::WhenModal("tavix::CAboutDlg", [](QWidget* w) { Click(w, "info"); });
  testing::WhenModal("tavix::CVersionTextDlg", [&shown](QWidget* w) {
    auto* list = w->findChild<QListWidget*>("lines");
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    Click(w, "ok");
  });
  testing::WhenModal("tavix::CAboutDlg", [](QWidget* w) { Click(w, "ok"); });
  EXPECT_EQ(about.exec(), QDialog::Accepted);
  EXPECT_EQ(shown, QStringList({"V 1.14", "erste Zeile"}));
}

TEST_F(DialogTest, AboutBoxWithoutLogoOrHistoryShowsNothingMore) {
  // No history at all and a history that is empty are separate paths to the same result.
  CAboutDlg about(nullptr, nullptr);
  EXPECT_TRUE(about.LogoImage().isNull());
  CAboutDlg emptyHistory(nullptr, [] { return std::string(); });
  for (CAboutDlg* dialog : {&about, &emptyHistory}) {
    // Any viewer that opened would be caught (and closed) by this timer.
    bool viewerOpened = false;
    // Runs as soon as an event loop turns: inside a viewer's exec() if OnInfo opened one, where
    // reject() keeps the test from hanging, otherwise in processEvents below. That call is also
    // needed because the timer holds a reference to viewerOpened, which ends with this pass.
    QTimer::singleShot(0, [&viewerOpened] {
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        viewerOpened = true;
        modal->reject();
      }
    });
    dialog->OnInfo();
    QApplication::processEvents();
    EXPECT_FALSE(viewerOpened);
  }
}

}  // namespace
}  // namespace tavix
