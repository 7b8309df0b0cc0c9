// SPDX-License-Identifier: GPL-3.0-or-later
// The progress display of tavix-cli: the bar drawn on a terminal and the plain lines
// written into a log.
#include <gtest/gtest.h>

#include "cli/terminal_messages.h"
#include "cli/terminal_progress.h"

namespace tavix::cli {
namespace {

CProgressModel Model(std::int32_t low, std::int32_t high, std::int32_t pos, const std::string& label,
                     std::uint32_t address) {
  CProgressModel model;
  model.SetRange(low, high);
  model.SetPos(pos);
  model.SetLabel(label);
  model.SetAddress(address);
  return model;
}

// The trailing space belongs to the bar; the percentage after it is padded to five characters.
// filled must not exceed width, or the cast turns the negative difference into a huge length.
std::string Bar(int filled, int width) {
  return "[" + std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(width - filled), '-') + "] ";
}

// The bar gets the columns left by the text, its own three characters of frame and one free
// column, up to 40 cells. The address text takes 41 columns, so 80 - 41 - 3 - 1 leaves 35 cells,
// and 25 % of them, 8.75, is drawn as 9. With 30 columns and 14 of text 12 cells remain; with 20
// only 2 would, and the bar is left out. Past the range the bar stays full while the number goes
// on to 150.0 %.
TEST(TerminalProgress, RendersTheBarBesideTheDesktopText) {
  struct Case {
    const char* what;
    CProgressModel model;
    int columns;
    std::string expected;
  } cases[] = {
      {"half", Model(0, 100, 50, "Search", 0), 80, Bar(20, 40) + " 50.0 % Search"},
      {"address shown", Model(0, 200, 50, "burning data, please wait", 0x3A80), 80,
       Bar(9, 35) + " 25.0 % burning data, please wait 003A80h"},
      {"empty", Model(0, 6, 0, "Search", 0), 80, Bar(0, 40) + "  0.0 % Search"},
      {"done", Model(0, 6, 6, "Search", 0), 80, Bar(40, 40) + "100.0 % Search"},
      {"position past the range", Model(0, 10, 15, "x", 0), 80, Bar(40, 40) + "150.0 % x"},
      {"narrow terminal: bar shrinks", Model(0, 4, 1, "Search", 0), 30, Bar(3, 12) + " 25.0 % Search"},
      {"too narrow for a bar", Model(0, 4, 1, "Search", 0), 20, " 25.0 % Search"},
      {"umlauts count as one column", Model(0, 10, 1, "Prüfen", 0), 40, Bar(2, 22) + " 10.0 % Prüfen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = RenderProgressBar(c.model, c.columns);
    EXPECT_EQ(line, c.expected);
    EXPECT_LT(DisplayWidth(line), static_cast<std::size_t>(c.columns)) << "the cursor must not wrap";
  }
}

// The callback made by Output holds a pointer to this object, so a Recorded must outlive the
// progress display and stay in place. The fixed 60 columns leave room for all 40 cells beside
// "Search".
struct Recorded {
  std::vector<std::string> writes;
  ProgressOutput Output(bool terminal) {
    return ProgressOutput{[this](const std::string& text) { writes.push_back(text); }, terminal, [] { return 60; }};
  }
};

TEST(TerminalProgress, LogGetsOneLinePerLabelAndTenthAndNothingOnceHidden) {
  Recorded log;
  CTerminalProgress progress(log.Output(false));
  progress.RepaintNow();
  EXPECT_TRUE(log.writes.empty()) << "a bar that was never shown writes nothing";

  progress.SetRange(0, 200);
  progress.SetStep(1);
  progress.SetLabel("transfering Loader");
  progress.Show();
  // These 30 of 200 steps reach 15.0 %. Lines come at the first repaint, 0.5 %, and at 10.0 %; the
  // other 28 repaints write nothing.
  for (int i = 0; i < 30; ++i) {
    progress.StepIt();
    progress.RepaintNow();
  }
  // The setters write nothing by themselves: the repaint puts the new label and address into one
  // line, at 15.0 % although no new tenth is reached.
  progress.SetLabel("burning data, please wait");
  progress.SetAddress(0x1000);
  progress.RepaintNow();
  for (int i = 30; i < 200; ++i) {
    progress.StepIt();
    progress.RepaintNow();
  }
  EXPECT_TRUE(progress.IsComplete());
  progress.RepaintNow();  // hidden now: nothing more
  const std::vector<std::string> expected = {
      "0.5 % transfering Loader\n",
      "10.0 % transfering Loader\n",
      "15.0 % burning data, please wait 001000h\n",
      "20.0 % burning data, please wait 001000h\n",
      "30.0 % burning data, please wait 001000h\n",
      "40.0 % burning data, please wait 001000h\n",
      "50.0 % burning data, please wait 001000h\n",
      "60.0 % burning data, please wait 001000h\n",
      "70.0 % burning data, please wait 001000h\n",
      "80.0 % burning data, please wait 001000h\n",
      "90.0 % burning data, please wait 001000h\n",
      "100.0 % burning data, please wait 001000h\n",
  };
  EXPECT_EQ(log.writes, expected);
}

TEST(TerminalProgress, TerminalRedrawsInPlaceAndEndsTheLineWhenDone) {
  Recorded screen;
  CTerminalProgress progress(screen.Output(true));
  progress.SetRange(0, 2);
  progress.SetStep(1);
  progress.SetLabel("Search");
  progress.Show();
  progress.StepIt();
  progress.RepaintNow();
  progress.EndLine();  // a message comes: it must start on a fresh line
  progress.EndLine();  // nothing open any more
  progress.RepaintNow();
  progress.StepIt();
  progress.RepaintNow();
  // The \r returns to the start of the line and \x1b[K clears what a longer earlier text left
  // there. The half bar is expected twice because the repaint after EndLine draws it again on the
  // new line.
  const std::string half = "\r" + Bar(20, 40) + " 50.0 % Search\x1b[K";
  const std::string full = "\r" + Bar(40, 40) + "100.0 % Search\x1b[K";
  const std::vector<std::string> expected = {half, "\n", half, full, "\n"};
  EXPECT_EQ(screen.writes, expected);
  EXPECT_TRUE(progress.IsComplete());

  // Shown again for the next job, it starts over.
  screen.writes.clear();
  // The position still stands at 2, the end of the range, so it is set back before the bar is
  // shown again.
  progress.SetPos(0);
  progress.Show();
  progress.RepaintNow();
  progress.Hide();
  EXPECT_FALSE(progress.IsComplete());
  ASSERT_EQ(screen.writes.size(), 2u);
  EXPECT_EQ(screen.writes[1], "\n");
}

// The whole answer counts, not its first letter: "yesterday" and "jein" are no. Case, surrounding
// spaces and a \r do not matter, "y" is also accepted beside "Ja", and an empty answer is no.
TEST(TerminalMessages, AnswersCountAsYesOnlyWhenTheyMeanIt) {
  struct Case {
    const char* answer;
    const char* yesText;
    bool yes;
  } cases[] = {
      {"y", "Yes", true},   {"YES", "Yes", true},  {" yes \r", "Yes", true}, {"j", "Ja", true},
      {"Ja", "Ja", true},   {"y", "Ja", true},     {"n", "Yes", false},      {"", "Yes", false},
      {"yesterday", "Yes", false}, {"nein", "Ja", false}, {"jein", "Ja", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsYesAnswer(c.answer, c.yesText), c.yes) << "'" << c.answer << "' with " << c.yesText;
  }
}

}  // namespace
}  // namespace tavix::cli
