// SPDX-License-Identifier: GPL-3.0-or-later
// The internet/mail page of the TeleService device: the adapter's values (passwords
// masked), texts and tips, the save with its two messages, and an area that could
// not be read, which the page then never saves.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>

#include "app/mail_page.h"
#include "core/texts.h"
#include "sim/parameter_areas.h"
#include "tests/access_mail/page_rig.h"

namespace tavix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts known mail values into the adapter's memory and reads the area back raw, so that the page
// can be checked against the adapter at both ends.
class MailPageTest : public testing::PageRig {
 protected:
  // Builds the 256-byte mail area and writes it into the adapter's configuration. The cable must
  // already be started, since its copies are read and replaced here.
  void Preload() {
    Bytes payload(256, 0x00);
    // Writes the text without a terminator. The zero-filled payload supplies it: "ppp-nutzer"
    // takes bytes 0 to 9, and byte 10 stays zero.
    auto put = [&payload](std::size_t at, const std::string& text) {
      std::copy(text.begin(), text.end(), payload.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(0, "ppp-nutzer");
    put(32, "ppp-geheim");
    std::fill(payload.begin() + 64, payload.begin() + 128, 0xFF);  // server never written
    put(128, "anlage7@example.org");
    put(192, "smtp-nutzer");
    put(224, "smtp-geheim");
    // Both copies get the same area, so the values are the same whichever copy is read.
    for (int copy : {1, 2}) {
      sim::ConfigCopy image = cable->GetConfigCopy(copy);
      // The 256 bytes land at 0xE02 to 0xF01 of the image. This changes a local copy, which
      // SetConfigCopy then has to hand back.
      std::copy(payload.begin(), payload.end(), image.begin() + 0xE02);
      cable->SetConfigCopy(copy, image);
    }
  }

  // Returns raw bytes, zeros included, so a caller can also check what follows a value. Offset +
  // count must stay within the area.
  std::string Stored(std::size_t offset, std::size_t count) {
    const Bytes payload = cable->AreaPayload(sim::area_code::kInternetMail);
    return std::string(payload.begin() + static_cast<std::ptrdiff_t>(offset),
                       payload.begin() + static_cast<std::ptrdiff_t>(offset + count));
  }

  // Gives the tests AreaRefused through the concrete class. The argument must hold a CMailPage,
  // and it keeps ownership, so the reference ends with the page.
  CMailPage& Page(const std::unique_ptr<CParamPage>& page) {
    auto* mail = dynamic_cast<CMailPage*>(page.get());
    EXPECT_NE(mail, nullptr);
    return *mail;
  }
};

TEST_F(MailPageTest, ShowsTheAdaptersValuesWithTextsAndTipsAndSavesChanges) {
  StartAdapter(4);
  Preload();
  for (int language : {kLanguageEnglish, kLanguageGerman}) {
    // The language is set before the page is made, because the page takes its texts and tips from
    // it. German comes last and stays set for the rest of the test.
    TheApp().SetLanguageOffset(language);
    std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kInternetMail);
    EXPECT_EQ(page->Area(), ParameterArea::kInternetMail);
    page->Create();
    EXPECT_FALSE(Page(page).AreaRefused());
    // The server is expected empty although its 64 bytes hold 0xFF: an erased field counts as no
    // value.
    const std::pair<const char*, const char*> values[] = {
        {"ppp_user", "ppp-nutzer"}, {"ppp_password", "ppp-geheim"}, {"smtp_server", ""},
        {"mail_from", "anlage7@example.org"}, {"smtp_user", "smtp-nutzer"}, {"smtp_password", "smtp-geheim"}};
    for (const auto& [key, value] : values) EXPECT_EQ(Child(page.get(), key)->text(), value) << key;
    const bool german = language == kLanguageGerman;
    // Each row holds the key, the length limit, whether the input is masked, and the tip. The
    // limits equal the field widths in the area, since no byte is kept back for a terminator.
    const std::tuple<const char*, int, bool, const char*> controls[] = {
        {"ppp_user", 32, false, german ? "Tragen Sie hier den Benutzername für den Internetzugang ein"
                                      : "Enter the username for the internet access"},
        {"ppp_password", 32, true, german ? "Tragen Sie hier das Passwort für den Internetzugang ein"
                                         : "Enter the password for the internet access"},
        {"smtp_server", 64, false, german ? "Tragen Sie hier die Adresse eines SMTP-Servers ein"
                                         : "Enter the address of a STMP server"},
        {"mail_from", 64, false, german ? "Tragen Sie hier den Absender der eMail ein"
                                       : "Enter the sender address of the email"},
        {"smtp_user", 32, false, german ? "Tragen Sie hier den Benutzername für den SMTP-Server ein"
                                       : "Enter the username for the SMTP server"},
        {"smtp_password", 32, true, german ? "Tragen Sie hier das Passwort für den SMTP-Server ein"
                                          : "Enter the password for the SMTP server"},
    };
    for (const auto& [key, limit, masked, tip] : controls) {
      QLineEdit* edit = Child(page.get(), key);
      EXPECT_EQ(edit->maxLength(), limit) << key;
      EXPECT_EQ(edit->echoMode(), masked ? QLineEdit::Password : QLineEdit::Normal) << key;
      EXPECT_EQ(edit->toolTip(), tip) << key;
    }
    EXPECT_EQ(Child<QGroupBox>(page.get(), "pppGroup")->title(),
              german ? "Internetzugang per PPP" : "Internet access over PPP");
    EXPECT_EQ(Child<QGroupBox>(page.get(), "mailGroup")->title(), "Mail");
    EXPECT_EQ(Child<QLabel>(page.get(), "smtpServerLabel")->text(), "Server");
    EXPECT_EQ(Child<QLabel>(page.get(), "mailFromLabel")->text(), german ? "Absenderadresse" : "Sender address");
    EXPECT_EQ(Child<QLabel>(page.get(), "smtpUserLabel")->text(), german ? "Benutzername" : "Username");
    EXPECT_EQ(Child<QLabel>(page.get(), "pppPasswordLabel")->text(), german ? "Passwort" : "Password");
  }

  std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kInternetMail);
  page->Create();
  // Three kinds of change go into one save: a value that fills its field, a first value for an
  // erased field, and a cleared password.
  Child(page.get(), "ppp_user")->setText(QString(32, 'u'));
  Child(page.get(), "smtp_server")->setText("mail.example.org");
  Child(page.get(), "smtp_password")->clear();
  EXPECT_TRUE(page->Save());
  // The 33rd byte is the first letter of the untouched "ppp-geheim", so the long name has not run
  // into its neighbour.
  EXPECT_EQ(Stored(0, 33), std::string(32, 'u') + "p");  // no terminator after 32 characters
  // The name has 16 characters. The zero after it shows that the rest of the field no longer holds
  // the 0xFF it was preloaded with.
  EXPECT_EQ(Stored(64, 17), std::string("mail.example.org\0", 17));
  // Clearing the edit wipes all 32 bytes, so nothing of the old "smtp-geheim" is left behind.
  EXPECT_EQ(Stored(224, 32), std::string(32, '\0'));
  EXPECT_TRUE(messages.Shown().empty());

  std::unique_ptr<CParamPage> again = MakePage(ParameterArea::kInternetMail);
  again->Create();
  EXPECT_EQ(Child(again.get(), "ppp_user")->text(), QString(32, 'u'));
  EXPECT_EQ(Child(again.get(), "smtp_server")->text(), "mail.example.org");
}

// A save writes the whole area. If a page that never read it could save, the empty edits would
// erase the values the adapter still holds.
TEST_F(MailPageTest, AnAreaThatCouldNotBeReadIsNotSaved) {
  sim::AreaRecords silentArea;
  silentArea.unanswered[sim::area_code::kInternetMail] = true;
  sim::AreaRecords protectedArea;  // its reply has the area's code but no payload
  protectedArea.status[sim::area_code::kInternetMail] = 0x01;
  struct Case {
    const char* what;
    sim::AreaRecords areas;
    bool texts;  // the page still gets its tips and texts
  } cases[] = {
      {"silent area", silentArea, true},
      {"reply without the area", protectedArea, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAdapter(4);
    // The preload gives the adapter values that a wrong save would destroy; the last check of the
    // loop looks for them.
    Preload();
    cable->SetAreas(c.areas);
    messages.Clear();
    std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kInternetMail);
    page->Create();
    EXPECT_TRUE(Page(page).AreaRefused());
    EXPECT_TRUE(messages.Shown().empty());  // the query fails silently
    EXPECT_EQ(Child(page.get(), "ppp_user")->text(), "");
    // A silent area leaves the page with its tips, a reply without payload leaves it without them.
    // Both count as refused.
    EXPECT_EQ(!Child(page.get(), "ppp_user")->toolTip().isEmpty(), c.texts);
    Child(page.get(), "ppp_user")->setText("neu");
    // The area answers again from here on, so a save that still fails is due to the page
    // remembering the failed load, not to the adapter.
    cable->SetAreas(sim::AreaRecords{});
    const int frames = cable->Stats().framesReceived;
    EXPECT_FALSE(page->Save());
    // An unchanged frame count shows that the save ended before anything was sent, not that the
    // adapter turned it down.
    EXPECT_EQ(cable->Stats().framesReceived, frames);
    // Ten characters and the zero after them: the old name is still there, not the "neu" typed
    // above.
    EXPECT_EQ(Stored(0, 11), std::string("ppp-nutzer\0", 11));
    cable->Stop();
  }
}

// Breaks the line at two points of a save. A refused frame must report the sending step, a missing
// reply the receiving step.
TEST_F(MailPageTest, AFailedSaveShowsWhichStepFailed) {
  struct Case {
    const char* what;
    // Applied to the running cable only after Create, so the load succeeds and the save alone
    // meets the fault.
    std::function<void(sim::CSimCable&)> fault;
    const char* shown;
  } cases[] = {
      {"frame refused", [](sim::CSimCable& c) { c.Faults().NakNextHandshakes(100); },
       "Fehler beim Inet/Mail-Abfrage senden"},
      {"no reply", [](sim::CSimCable& c) { c.Faults().DropNextReplies(1); }, "Fehler beim Inet/Mail-Abfrage empfangen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAdapter(4);
    messages.Clear();
    std::unique_ptr<CParamPage> page = MakePage(ParameterArea::kInternetMail);
    page->Create();
    Child(page.get(), "smtp_user")->setText("neu");
    c.fault(*cable);
    EXPECT_FALSE(page->Save());
    // The whole list is compared, so a second message for the same failure would fail the test
    // too.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{c.shown}));
    // The typed value stays in the edit after the failure, so the user need not enter it again.
    EXPECT_EQ(Child(page.get(), "smtp_user")->text(), "neu");
    cable->Stop();
  }
}

}  // namespace
}  // namespace tavix
