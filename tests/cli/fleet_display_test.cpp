// SPDX-License-Identifier: GPL-3.0-or-later
// What update --all leaves on a terminal while devices are written side by side: the
// output of the display is played on a small screen (terminal_screen.h), which is read as
// the user would read it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/fleet_display.h"
#include "tests/cli/terminal_screen.h"

namespace tavix::cli {
namespace {

// Plays what a CFleetDisplay writes on an emulated screen and checks the lines a user would then
// see. SOutput supplies the display's output callback, which both keeps the raw text and plays it,
// so a test can check either. The callback holds a pointer to the SOutput, which therefore has to
// outlive the display and stay where it is; each test declares it first. Bars come from Open, are
// moved by Phase, and go away with Close.
struct SOutput {
  testing::CScreen screen;
  std::string written;
  unsigned disturbed = 0;
  ProgressOutput Output(bool terminal, int columns = 100) {
    return ProgressOutput{[this](const std::string& text) {
                            written += text;
                            screen.Play(text);
                          },
                          terminal, [columns] { return columns; }};
  }
};

// Moves a bar to a new phase, which is drawn at once.
void Phase(IProgressDisplay& bar, std::int32_t pos, const std::string& label) {
  bar.Show();
  // With a range of 0 to 200, position 50 reads as 25.0 % and 100 as 50.0 %.
  bar.SetRange(0, 200);
  bar.SetPos(pos);
  bar.SetLabel(label);
  bar.RepaintNow();
}

TEST(FleetDisplay, EachRunningDeviceHasItsLineAndMessagesGoAboveThem) {
  SOutput out;
  // Text already on the screen shows whether redrawing the block leaves the lines above it alone.
  out.screen.Play("$ tavix-cli update --all --yes\n");
  CFleetDisplay display(out.Output(true));
  IProgressDisplay& com3 = display.Open("COM3 Heron or Ibis");
  IProgressDisplay& com4 = display.Open("COM4 Osprey");
  Phase(com3, 50, "burning data");
  Phase(com4, 100, "starting update");
  // Set before the next Phase, whose repaint shows it as six hex digits: 003A80h.
  com4.SetAddress(0x3A80);
  Phase(com4, 100, "burning data");
  std::vector<std::string> lines = out.screen.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "$ tavix-cli update --all --yes");
  EXPECT_EQ(lines[1].rfind("COM3 Heron or Ibis [", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" 25.0 % burning data"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("COM4 Osprey [", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(" 50.0 % burning data 003A80h"), std::string::npos) << lines[2];

  // A device that ends: its message above the block, its line gone, the other one kept.
  display.Write("tavix-cli: update: Osprey on COM4 (/dev/pts/9): updated to 1.05 in 3.1 s\n");
  display.Close(com4);
  lines = out.screen.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "tavix-cli: update: Osprey on COM4 (/dev/pts/9): updated to 1.05 in 3.1 s");
  EXPECT_NE(lines[2].find("COM3 Heron or Ibis ["), std::string::npos) << lines[2];

  // The last device ends: only the messages stay.
  display.Close(com3);
  display.Finish();
  lines = out.screen.Lines();
  ASSERT_EQ(lines.size(), 2u) << out.written;
  EXPECT_EQ(lines[1], "tavix-cli: update: Osprey on COM4 (/dev/pts/9): updated to 1.05 in 3.1 s");
}

TEST(FleetDisplay, ASignalLineIsNotDrawnOver) {
  SOutput out;
  CFleetDisplay display(out.Output(true), [&out] { return out.disturbed; });
  IProgressDisplay& bar = display.Open("COM3 Heron or Ibis");
  Phase(bar, 50, "burning data");
  // Goes straight to the screen, past the display: it wipes the bar's line, writes the message
  // there and leaves the cursor one line lower. The display can learn of this only from the
  // counter, so that is raised before the next repaint.
  out.screen.Play("\r\x1b[Ktavix-cli: update: the update that runs is brought to its end\n");
  ++out.disturbed;
  Phase(bar, 100, "checking");
  const std::vector<std::string> lines = out.screen.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "tavix-cli: update: the update that runs is brought to its end");
  EXPECT_NE(lines.back().find(" 50.0 % checking"), std::string::npos) << lines.back();
}

TEST(FleetDisplay, WithoutATerminalOnlyTheMessagesAreWritten) {
  SOutput out;
  {
    // The inner scope destroys the display before the check, so anything its destructor wrote
    // would count too.
    CFleetDisplay display(out.Output(false));
    IProgressDisplay& bar = display.Open("COM3 Heron or Ibis");
    Phase(bar, 50, "burning data");
    display.Write("tavix-cli: update: done\n");
    bar.Hide();
    display.Close(bar);
  }
  EXPECT_EQ(out.written, "tavix-cli: update: done\n");
}

TEST(FleetDisplay, ALineWiderThanTheTerminalIsCutAndNeverWraps) {
  SOutput out;
  CFleetDisplay display(out.Output(true, 40));
  IProgressDisplay& first = display.Open("COM3 " + std::string(60, 'x'));
  IProgressDisplay& second = display.Open("COM4 Osprey");
  Phase(first, 50, "burning data");
  Phase(second, 50, "burning data");
  // Repaints the upper line while another stands below it; a wrapped line would take an extra row
  // and show up in the line count.
  Phase(first, 60, "checking");
  const std::vector<std::string> lines = out.screen.Lines();
  ASSERT_EQ(lines.size(), 2u) << out.written;
  // The 65-character label is cut to 5 + 34 = 39 characters, one less than the 40 columns, which
  // leaves no room for the bar.
  EXPECT_EQ(lines[0], "COM3 " + std::string(34, 'x'));
  EXPECT_EQ(lines[1].rfind("COM4 Osprey", 0), 0u);
  for (const std::string& line : lines) EXPECT_LT(line.size(), 40u);
}

}  // namespace
}  // namespace tavix::cli
