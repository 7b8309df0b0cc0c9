// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/progress_text.h"

namespace tavix {
namespace {

// Pins the text of the progress line, built from range, position, label and address, and the
// completion state a model shows after stepping and painting.
TEST(ProgressText, FormatsPercentLabelAndAddress) {
  EXPECT_EQ(FormatProgressText(0, 200, 50, "Update", 0), " 25.0 % Update ");
  EXPECT_EQ(FormatProgressText(0, 0x3FE80, 0x3FE80, "Firmware", 0x3FE00), "100.0 % Firmware 03FE00h ");
  // The share counts from the lower bound, (150 - 100) / (200 - 100) = 50.0 %, and an empty label
  // still leaves both spaces around it.
  EXPECT_EQ(FormatProgressText(100, 200, 150, "", 0xABCDEF12), " 50.0 %  ABCDEF12h ");
  EXPECT_EQ(FormatProgressText(5, 5, 5, "x", 0), "100.0 % x ") << "an empty range does not divide by zero";
}

TEST(ProgressModel, PaintMarksCompleteAtTheUpperBound) {
  CProgressModel m;
  m.SetRange(0, 4);
  m.SetStep(1);
  for (int i = 0; i < 3; ++i) {
    m.StepIt();
    m.Paint();
    EXPECT_FALSE(m.Complete());
  }
  m.StepIt();
  m.Paint();
  EXPECT_TRUE(m.Complete());
  m.SetPos(0);
  m.Paint();
  EXPECT_FALSE(m.Complete());
}

}  // namespace
}  // namespace tavix
