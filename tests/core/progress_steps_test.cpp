// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/progress_steps.h"
#include "core/ui.h"
#include "tests/support/recorders.h"

namespace tavix {
namespace {

using testing::CProgressRecorder;

// A job of 200 units in two steps, 50 and 150 units; the second step counts in its own
// units. Where does its position land on the bar?
struct SPlacement {
  const char* what;
  std::int32_t childTotal;
  std::int32_t childPosition;
  std::int32_t barPosition;
};

TEST(ProgressSteps, StepLandsInItsShareOfTheBar) {
  const SPlacement cases[] = {
      {"start of the second step is the end of the first", 150, 0, 50},
      {"same units as the share: offset only", 150, 75, 125},
      {"fewer units are scaled up", 3, 1, 100},
      {"more units are scaled down", 300, 150, 125},
      {"end of the step is the end of the job", 6, 6, 200},
      {"a step with no units stays at its start", 0, 0, 50},
  };
  for (const SPlacement& c : cases) {
    CProgressRecorder bar;
    CProgressSteps job(&bar, 200, "L");
    { CProgressSteps first = job.Step(50, 1); }
    CProgressSteps second = job.Step(150, c.childTotal);
    second.SetPosition(c.childPosition, 0);
    EXPECT_EQ(bar.Model().Pos(), c.barPosition) << c.what;
  }
}

TEST(ProgressSteps, GrandchildLandsThroughBothLevels) {
  CProgressRecorder bar;
  CProgressSteps job(&bar, 1000, "L");
  { CProgressSteps skipped = job.Step(200, 1); }
  CProgressSteps middle = job.Step(800, 8);  // one unit = 100 on the bar
  { CProgressSteps done = middle.Step(2, 1); }
  CProgressSteps inner = middle.Step(4, 40);  // one unit = 10 on the bar, from 400
  inner.SetPosition(15, 0x1234);
  EXPECT_EQ(bar.Model().Pos(), 550);
  EXPECT_EQ(bar.Painted().back(), " 55.0 % L 001234h ");
}

TEST(ProgressSteps, EndedStepMovesTheNextOnePastIt) {
  CProgressRecorder bar;
  CProgressSteps job(&bar, 30, "L");
  {
    CProgressSteps first = job.Step(10, 10);
    first.SetPosition(2, 0);  // left early: the step still counts whole
  }
  CProgressSteps second = job.Step(20, 20);
  second.SetPosition(0, 0);
  EXPECT_EQ(bar.Model().Pos(), 10);
}

TEST(ProgressSteps, StartShowsTheLabelAtZero) {
  CProgressRecorder bar;
  bar.SetAddress(0xABCD);
  bar.SetPos(7);
  CProgressSteps job(&bar, 400, "Firmware");
  EXPECT_TRUE(bar.Visible());
  EXPECT_EQ(bar.Model().High(), 400);
  EXPECT_EQ(bar.Painted(), std::vector<std::string>{"  0.0 % Firmware "});
}

// A job left by a return in the middle, from the job itself or from inside a step,
// hides the bar; a step ending alone does not.
bool BarAfter(bool leaveInStep) {
  CProgressRecorder bar;
  std::optional<bool> visibleAfterStep;
  auto job = [&]() -> int {
    CProgressSteps progress(&bar, 10, "L");
    {
      CProgressSteps step = progress.Step(5, 5);
      step.SetPosition(1, 0);
      if (leaveInStep) return 1;
    }
    visibleAfterStep = bar.Visible();
    return 2;
  };
  job();
  if (!leaveInStep) {
    EXPECT_EQ(visibleAfterStep, true) << "a step's end hides nothing";
  }
  return bar.Visible();
}

TEST(ProgressSteps, LeavingTheJobOnAnyPathHidesTheBar) {
  EXPECT_FALSE(BarAfter(true)) << "return inside a step";
  EXPECT_FALSE(BarAfter(false)) << "return after the steps";
}

// A job without a display runs through every call, the text lookup included.
TEST(ProgressSteps, WithoutDisplayEveryCallIsSafe) {
  IProgressDisplay* none = nullptr;
  CProgressSteps job(none, 10, 1);
  CProgressSteps step = job.Step(5, 5);
  step.SetPosition(3, 1);
  step.SetLabel("x");
  step.SetLabel(1);
  step.SetAddress(2);
}

}  // namespace
}  // namespace tavix
