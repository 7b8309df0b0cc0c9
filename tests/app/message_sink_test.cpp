#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "app/qt_message_sink.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/app/qt_environment.h"

namespace tavix {
namespace {

struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
};

// Answers the next message box by pressing the button with the given caption and
// notes what the box showed.
void Answer(const QString& caption, SeenBox& seen) {
  testing::WhenModal("QMessageBox", [caption, &seen](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
    seen.buttons.sort();
    if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == caption) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    }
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
    EXPECT_TRUE(testing::AllModalActionsRan());
    TheApp().ResetForTests();
  }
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
    EXPECT_EQ(seen.defaultButton, c.captions.contains("OK") ? "OK" : (c.language ? "Yes" : "Ja"));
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
  EXPECT_EQ(seen.text, "<b>1 < 2</b>\nzweite Zeile");
}

TEST_F(MessageSinkTest, AWorkerThreadGetsItsAnswerFromTheUiThread) {
  SeenBox seen;
  Answer("Nein", seen);
  std::atomic<bool> done{false};
  MsgResult result = MsgResult::kOk;
  std::thread worker([&] {
    result = TheApp().MessageBox("Weiter?", MsgButtons::kYesNo);
    done = true;
  });
  while (!done.load()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_EQ(result, MsgResult::kNo);
  EXPECT_EQ(seen.text, "Weiter?");
}

}  // namespace
}  // namespace tavix
