// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "app/main_window.h"
#include "app/qt_message_sink.h"
#include "transport/channel.h"
#include "transport/usb_channel.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/app/qt_environment.h"

namespace tavix {
namespace {

// Drives the application's MessageBox and AskNoByDefault through a CQtMessageSink into real
// QMessageBox dialogs and checks both what the user sees and what the caller gets back. Because
// such a call blocks until its box closes, a test first registers an action with WhenModal, which
// notes the box in a SeenBox and then answers it. The fixture connects the sink before each test
// and afterwards requires that the registered actions ran. The last two tests ask from another
// thread, once with the UI thread serving events and once while it is busy destroying the window.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
};

// Answers the next message box by pressing the button with the given caption and
// notes what the box showed.
void Answer(const QString& caption, SeenBox& seen) {
  // Must be registered before the call that opens the box, since that call does not return until
  // the box closes. The caption is captured by copy because the action runs after Answer has
  // returned; seen is captured by reference and has to outlive the box.
  testing::WhenModal("QMessageBox", [caption, &seen](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    // Sorted so that the comparison does not depend on the platform's button order. Expected lists
    // must be sorted too, hence "No" before "Yes".
    seen.buttons.sort();
    if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == caption) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    }
    // No button has the caption: closing the box lets the blocked caller return, so the test fails
    // on its comparisons instead of hanging.
    box->reject();
  });
}

class MessageSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&sink);
    testing::ForgetModalActions();
  }
  void TearDown() override {
    // An action still waiting here means that an expected box never opened.
    EXPECT_TRUE(testing::AllModalActionsRan());
    TheApp().ResetForTests();
  }
  // The app is given only a pointer to this sink. As a member it is destroyed after TearDown, so
  // it still exists during the final reset.
  CQtMessageSink sink;
};

TEST_F(MessageSinkTest, ButtonsSpeakTheProgramsLanguageAndGiveTheirAnswer) {
  struct Case {
    int language;
    MsgButtons buttons;
    const char* press;
    MsgResult result;
    QStringList captions;
  } cases[] = {
      {kLanguageGerman, MsgButtons::kYesNo, "Ja", MsgResult::kYes, {"Ja", "Nein"}},
      {kLanguageGerman, MsgButtons::kYesNo, "Nein", MsgResult::kNo, {"Ja", "Nein"}},
      {kLanguageEnglish, MsgButtons::kYesNo, "Yes", MsgResult::kYes, {"No", "Yes"}},
      {kLanguageEnglish, MsgButtons::kYesNo, "No", MsgResult::kNo, {"No", "Yes"}},
      {kLanguageGerman, MsgButtons::kOk, "OK", MsgResult::kOk, {"OK"}},
      {kLanguageEnglish, MsgButtons::kOk, "OK", MsgResult::kOk, {"OK"}},
  };
  for (const Case& c : cases) {
    TheApp().SetLanguageOffset(c.language);
    SeenBox seen;
    Answer(c.press, seen);
    EXPECT_EQ(TheApp().MessageBox("Frage?", c.buttons), c.result) << c.press;
    EXPECT_EQ(seen.buttons, c.captions) << c.press;
    EXPECT_EQ(seen.title.toStdString(), TheApp().ProgramName());
    EXPECT_EQ(seen.text, "Frage?");
    EXPECT_EQ(seen.icon, QMessageBox::Warning) << "exclamation unless the caller gives an icon";
    // Relies on German being language 0. The default stays Yes or Ja even in the cases that press
    // the other button.
    EXPECT_EQ(seen.defaultButton, c.captions.contains("OK") ? "OK" : (c.language ? "Yes" : "Ja"));
  }
}

// Enter on a question whose safe answer is No answers No.
TEST_F(MessageSinkTest, AQuestionWithASafeNoHasNoAsItsDefault) {
  for (int language : {kLanguageGerman, kLanguageEnglish}) {
    TheApp().SetLanguageOffset(language);
    SeenBox seen;
    testing::WhenModal("QMessageBox", [&seen](QWidget* window) {
      auto* box = qobject_cast<QMessageBox*>(window);
      seen.icon = box->icon();
      for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
      seen.buttons.sort();
      if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
      // The key goes to the box and not to a button, so the answer comes from whichever button is
      // the default.
      QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(TheApp().AskNoByDefault("Weiter?"), MsgResult::kNo) << language;
    EXPECT_EQ(seen.defaultButton, language ? "No" : "Nein");
    EXPECT_EQ(seen.buttons, language ? QStringList({"No", "Yes"}) : QStringList({"Ja", "Nein"}));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
  }
}

TEST_F(MessageSinkTest, IconsAndOtherButtonsAreMapped) {
  struct Case {
    MsgIcon icon;
    QMessageBox::Icon shown;
  } icons[] = {{MsgIcon::kInformation, QMessageBox::Information},
               {MsgIcon::kQuestion, QMessageBox::Question},
               {MsgIcon::kError, QMessageBox::Critical}};
  for (const Case& c : icons) {
    SeenBox seen;
    Answer("OK", seen);
    TheApp().MessageBox("x", MsgButtons::kOk, c.icon);
    EXPECT_EQ(seen.icon, c.shown);
  }
  testing::WhenModal("QMessageBox", [](QWidget* w) {
    // Picked by standard button rather than by caption, so this does not depend on the language.
    QTest::mouseClick(qobject_cast<QMessageBox*>(w)->button(QMessageBox::Cancel), Qt::LeftButton);
  });
  EXPECT_EQ(TheApp().MessageBox("x", MsgButtons::kOkCancel), MsgResult::kCancel);
  testing::WhenModal("QMessageBox", [](QWidget* w) {
    QTest::mouseClick(qobject_cast<QMessageBox*>(w)->button(QMessageBox::Retry), Qt::LeftButton);
  });
  EXPECT_EQ(TheApp().MessageBox("x", MsgButtons::kRetryCancel), MsgResult::kRetry);
}

TEST_F(MessageSinkTest, TextIsShownAsPlainText) {
  SeenBox seen;
  Answer("OK", seen);
  TheApp().MessageBox("<b>1 < 2</b>\nzweite Zeile");
  // The tags, the less-than sign and the line break must come back unchanged; a sink that escaped
  // the text would fail here.
  EXPECT_EQ(seen.text, "<b>1 < 2</b>\nzweite Zeile");
}

TEST_F(MessageSinkTest, AWorkerThreadGetsItsAnswerFromTheUiThread) {
  SeenBox seen;
  Answer("Nein", seen);
  std::atomic<bool> done{false};
  // Starts as a value that a yes/no question cannot give, so kNo has to come from the box.
  MsgResult result = MsgResult::kOk;
  std::thread worker([&] {
    result = TheApp().MessageBox("Weiter?", MsgButtons::kYesNo);
    done = true;
  });
  while (!done.load()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joining before the event loop has seen done would deadlock: the worker waits for a box that
  // only this thread can show. After the join, result can be read without a lock.
  worker.join();
  EXPECT_EQ(result, MsgResult::kNo);
  EXPECT_EQ(seen.text, "Weiter?");
}

// A probe that asks a question while the window goes away: the window waits for the
// probe, so the probe must not wait for the window.
class CAskingChannel : public CChannel {
 public:
  CAskingChannel() : CChannel(kPortUsb) {}
  // Offers exactly one channel, so the search has a single probe to run.
  int Enumerate(CChannelList& list) override {
    list.RemoveAll();
    list.Add(std::make_shared<CAskingChannel>());
    return 1;
  }
  bool Open() override {
    // Set before the question is asked, because MessageBox blocks this thread.
    asking = true;
    answer = TheApp().MessageBox("Weiter?", MsgButtons::kYesNo);
    return false;
  }
  // Static because the search opens instances the test has no handle on, and atomic because the
  // probe's thread writes while the test's thread reads.
  static inline std::atomic<bool> asking{false};
  // Starts as kYes so that a final kNo proves the question was answered.
  static inline std::atomic<MsgResult> answer{MsgResult::kYes};
};

TEST_F(MessageSinkTest, AQuestionFromAProbeDoesNotHoldUpTheWindowThatWaitsForIt) {
  RegisterChannelClass(kPortUsb, [](const PortEnvironment&) -> std::unique_ptr<CChannel> {
    return std::make_unique<CAskingChannel>();
  });
  {
    auto window = std::make_unique<CMainDlg>();
    // Only the USB box stays checked, which limits the search to the channel class registered
    // above.
    window->findChild<QCheckBox*>("serial")->setChecked(false);
    window->findChild<QCheckBox*>("lan")->setChecked(false);
    window->findChild<QCheckBox*>("usb")->setChecked(true);
    window->OnExit();  // reads the boxes into the search flags; the dialog is not shown
    window->OnSearch();
    // The question is queued to this thread, which does not serve it: it is about to
    // wait for the probe instead.
    for (int waited = 0; !CAskingChannel::asking.load() && waited < 10000; waited += 10) QTest::qSleep(10);
    ASSERT_TRUE(CAskingChannel::asking.load());
    // The flag is raised just before MessageBox is called, so this gives the probe time to get
    // into the call. qSleep runs no events, so the question stays unanswered.
    QTest::qSleep(100);
    window.reset();
  }
  EXPECT_EQ(CAskingChannel::answer.load(), MsgResult::kNo) << "the probe got the safe answer";
  // The abandoned question is not shown later.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Puts the real USB channel back for tests that run later in the same process.
  RegisterChannelClass(kPortUsb, [](const PortEnvironment& environment) -> std::unique_ptr<CChannel> {
    return std::make_unique<CUsbChannel>(environment);
  });
}

}  // namespace
}  // namespace tavix
