// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/support/recorders.h"

namespace tavix {
namespace {

// Checks the requests that MessageBox passes to the message sink, and what it returns when there
// is no sink. The application object is shared by all tests, so the fixture resets it before and
// after each one. In between, a recorder serves as the sink: it keeps the requests and gives back
// queued answers.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    TheApp().SetMessageSink(&recorder);
  }
  void TearDown() override { TheApp().ResetForTests(); }
  testing::CMessageRecorder recorder;
};

TEST_F(MessageBoxTest, ButtonsSpeakTheProgramsLanguage) {
  struct Case {
    int offset;
    const char* yes;
    const char* no;
  } cases[] = {{kLanguageGerman, "Ja", "Nein"}, {kLanguageEnglish, "Yes", "No"}};
  for (const Case& c : cases) {
    TheApp().SetLanguageOffset(c.offset);
    // Queued first, because MessageBox returns only once the recorder has answered.
    recorder.QueueAnswer(MsgResult::kNo);
    EXPECT_EQ(TheApp().MessageBox("Frage?", MsgButtons::kYesNo), MsgResult::kNo);
    const MessageBoxRequest& r = recorder.Shown().back();
    EXPECT_EQ(r.yesText, c.yes);
    EXPECT_EQ(r.noText, c.no);
    EXPECT_EQ(r.okText, "OK");
    EXPECT_EQ(r.caption, TheApp().ProgramName());
    EXPECT_EQ(r.text, "Frage?");
  }
}

TEST_F(MessageBoxTest, ExclamationUnlessTheCallerGivesAnIcon) {
  TheApp().MessageBox("a");
  TheApp().MessageBox("b", MsgButtons::kOk, MsgIcon::kInformation);
  ASSERT_EQ(recorder.Shown().size(), 2u);
  EXPECT_EQ(recorder.Shown()[0].icon, MsgIcon::kExclamation);
  EXPECT_EQ(recorder.Shown()[1].icon, MsgIcon::kInformation);
}

// With nobody to ask, the box is answered with the choice that agrees to nothing: No or Cancel,
// depending on its buttons.
TEST_F(MessageBoxTest, WithoutAWindowTheSafeAnswerIsTaken) {
  TheApp().SetMessageSink(nullptr);
  EXPECT_EQ(TheApp().MessageBox("x", MsgButtons::kYesNo), MsgResult::kNo);
  EXPECT_EQ(TheApp().MessageBox("x", MsgButtons::kOkCancel), MsgResult::kCancel);
}

}  // namespace
}  // namespace tavix
