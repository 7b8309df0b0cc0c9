// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress display of the terminal program, on stderr: a bar redrawn in place
// when stderr is a terminal, plain lines for a log otherwise. It shows the same text
// as the desktop's bar (percentage, label, address) and, like it, hides itself when
// a repaint finds the position at the upper bound. Probe threads of a search step it
// concurrently, so every operation takes the lock.
#include <functional>
#include <mutex>
#include <string>

#include "core/progress_text.h"
#include "core/ui.h"

namespace tavix::cli {

struct ProgressOutput {
  std::function<void(const std::string&)> write;
  bool terminal = false;
  // Width of the terminal in columns; asked at every repaint of the bar.
  std::function<int()> columns;
};

// What stderr is: the terminal bar when it is a terminal, plain lines otherwise.
ProgressOutput StderrProgressOutput();

// Percentage of the model as the desktop bar computes it (an empty range counts as done).
double ProgressPercent(const CProgressModel& model);
// Number of columns text takes on a terminal (UTF-8 characters).
std::size_t DisplayWidth(const std::string& text);
// The bar line for a terminal of that width: "[####------] " and the bar's text,
// never wider than columns - 1 so that the cursor does not wrap.
std::string RenderProgressBar(const CProgressModel& model, int columns);
// The bar's text for a log line, without the padding blanks.
std::string PlainProgressLine(const CProgressModel& model);

class CTerminalProgress : public IProgressDisplay {
 public:
  explicit CTerminalProgress(ProgressOutput output);

  void SetRange(std::int32_t low, std::int32_t high) override;
  void SetStep(std::int32_t step) override;
  void SetPos(std::int32_t pos) override;
  void StepIt() override;
  void SetLabel(const std::string& label) override;
  void SetAddress(std::uint32_t address) override;
  void Show() override;
  void Hide() override;
  void RepaintNow() override;
  bool IsComplete() const override;

  // Ends a bar line left open, so that a message starts on a line of its own.
  void EndLine();

 private:
  void EndLineLocked();
  void HideLocked();

  ProgressOutput output_;
  mutable std::mutex mutex_;
  CProgressModel model_;
  bool visible_ = false;
  bool lineOpen_ = false;
  // Plain lines: what the last one showed, so that a log gets a line per label and
  // per tenth of the range rather than one per block.
  std::string lastLabel_;
  int lastTenth_ = -1;
};

}  // namespace tavix::cli
