// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "app/text_progress_ctrl.h"

namespace tavix {
namespace {

TEST(TextProgressCtrl, TextGivesPercentLabelAndAddress) {
  struct Case {
    std::int32_t low, high, pos;
    const char* label;
    std::uint32_t address;
    const char* text;
  } cases[] = {
      {0, 100, 25, "Suchen", 0, " 25.0 % Suchen "},
      {0, 100, 25, "Daten brennen", 0x1234, " 25.0 % Daten brennen 001234h "},
      {0, 6, 3, "Search", 0, " 50.0 % Search "},
      {0, 1, 0, "Starte Update, Bitte warten", 0, "  0.0 % Starte Update, Bitte warten "},
      {10, 20, 20, "", 0xABCDEF12u, "100.0 %  ABCDEF12h "},
      {0, 3, 1, "x", 0, " 33.3 % x "},
  };
  for (const Case& c : cases) {
    CTextProgressCtrl bar;
    bar.SetRange(c.low, c.high);
    bar.SetPos(c.pos);
    bar.SetLabel(c.label);
    bar.SetAddress(c.address);
    EXPECT_EQ(bar.text().toStdString(), c.text);
    EXPECT_EQ(bar.minimum(), c.low);
    EXPECT_EQ(bar.maximum(), c.high);
    EXPECT_EQ(bar.value(), c.pos);
  }
}

TEST(TextProgressCtrl, ReachingTheUpperBoundHidesTheBarAndMarksItComplete) {
  CTextProgressCtrl bar;
  bar.resize(300, 24);
  bar.SetRange(0, 4);
  bar.SetStep(1);
  bar.SetPos(0);
  bar.Show();
  for (int step = 1; step <= 3; ++step) {
    bar.StepIt();
    bar.RepaintNow();
    EXPECT_FALSE(bar.IsComplete()) << step;
    EXPECT_TRUE(bar.isVisible()) << step;
  }
  bar.StepIt();
  bar.RepaintNow();
  EXPECT_TRUE(bar.IsComplete());
  EXPECT_FALSE(bar.isVisible());

  // A new range and position, shown again: the next paint clears the flag.
  bar.SetRange(0, 10);
  bar.SetPos(2);
  bar.Show();
  bar.RepaintNow();
  EXPECT_FALSE(bar.IsComplete());
  EXPECT_TRUE(bar.isVisible());
}

TEST(TextProgressCtrl, APaintAtTheUpperBoundHidesTheBarToo) {
  CTextProgressCtrl bar;
  bar.resize(300, 24);
  bar.SetRange(0, 2);
  bar.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  bar.SetPos(2);
  bar.repaint();  // the platform's own paint, not RepaintNow
  EXPECT_TRUE(bar.IsComplete());
  QApplication::processEvents();
  EXPECT_FALSE(bar.isVisible());
}

// A hide that a completed search left queued must not hide the bar of the update
// that the UI thread started before the hide came round.
TEST(TextProgressCtrl, ABarStartedAgainOutlivesTheHideOfItsLastRun) {
  CTextProgressCtrl bar;
  bar.resize(300, 24);
  bar.SetRange(0, 2);
  bar.SetPos(0);
  bar.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  std::thread([&] {
    bar.SetPos(2);
    bar.RepaintNow();
  }).join();
  bar.repaint();  // a paint at the upper bound queues its hide as well
  ASSERT_TRUE(bar.IsComplete());

  bar.Show();
  bar.SetPos(0);
  bar.SetRange(0, 1);
  bar.RepaintNow();
  QApplication::processEvents();
  EXPECT_TRUE(bar.isVisible());
  EXPECT_FALSE(bar.IsComplete());
}

TEST(TextProgressCtrl, PaintsDarkTextOnWhiteOverAGreenBar) {
  CTextProgressCtrl bar;
  bar.resize(400, 30);
  bar.SetBarColour(CTextProgressCtrl::kBarColour);
  bar.SetRange(0, 100);
  bar.SetPos(50);
  bar.SetLabel("MMMMMMMM");
  bar.Show();
  QImage image = bar.grab().toImage();
  int text = 0, green = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      if (c == CTextProgressCtrl::kTextColour) ++text;
      if (c.green() > 200 && c.red() < 120 && c.blue() < 120 && x < image.width() / 4) ++green;
    }
  }
  EXPECT_GT(text, 20) << "text pixels in RGB(0,0,64)";
  EXPECT_GT(green, 100) << "the filled part of the bar is green";
  // The text's background is opaque white: the centre line has white next to the text.
  bool whiteInCentre = false;
  for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x) {
    if (image.pixelColor(x, image.height() / 2) == QColor(Qt::white)) whiteInCentre = true;
  }
  EXPECT_TRUE(whiteInCentre);
}

// Probe threads step the bar twice each and read IsComplete after their repaint, as
// the search does; the widget itself is only touched on the UI thread.
TEST(TextProgressCtrl, ProbeThreadsSeeCompletionWithoutTouchingTheWidget) {
  constexpr int kProbes = 12;
  CTextProgressCtrl bar;
  bar.resize(300, 24);
  bar.SetRange(0, 2 * kProbes);
  bar.SetStep(1);
  bar.SetPos(0);
  bar.Show();
  std::atomic<int> sawComplete{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> probes;
  for (int i = 0; i < kProbes; ++i) {
    probes.emplace_back([&] {
      bar.StepIt();
      bar.RepaintNow();
      bar.StepIt();
      bar.RepaintNow();
      if (bar.IsComplete()) ++sawComplete;
      ++finished;
    });
  }
  // The UI thread keeps running its events while the probes work.
  while (finished.load() < kProbes) QApplication::processEvents(QEventLoop::AllEvents, 10);
  for (std::thread& t : probes) t.join();
  QApplication::processEvents();
  EXPECT_GE(sawComplete.load(), 1);
  EXPECT_TRUE(bar.IsComplete());
  EXPECT_FALSE(bar.isVisible());
  EXPECT_EQ(bar.value(), 2 * kProbes);
  EXPECT_EQ(bar.text().toStdString(), "100.0 %  ");
}

}  // namespace
}  // namespace tavix
