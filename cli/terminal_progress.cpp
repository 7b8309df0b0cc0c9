// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavix::cli {
namespace {

constexpr int kDefaultColumns = 80;
constexpr int kMaxBarWidth = 40;
constexpr int kMinBarWidth = 10;
constexpr char kClearToEndOfLine[] = "\x1b[K";

std::string TrimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

int TerminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

}  // namespace

ProgressOutput StderrProgressOutput() {
  ProgressOutput output;
  output.write = [](const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  };
  output.terminal = ::isatty(STDERR_FILENO) == 1;
  output.columns = [] { return TerminalColumns(STDERR_FILENO); };
  return output;
}

double ProgressPercent(const CProgressModel& model) {
  // An empty range would divide by zero below. In a range of 10 to 50, position 20 gives 25.0.
  if (model.High() == model.Low()) return 100.0;
  return (model.Pos() - model.Low()) * 100.0 / (model.High() - model.Low());
}

std::size_t DisplayWidth(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string RenderProgressBar(const CProgressModel& model, int columns) {
  // The text keeps its leading blanks: the fixed-width percentage keeps the label
  // from jumping while the bar grows.
  std::string text = model.Text();
  // For a text of blanks only, npos + 1 wraps to 0 and everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  const int textWidth = static_cast<int>(DisplayWidth(text));
  // The 3 covers the two brackets and the blank after them. With 60 columns and a text of 20, 36
  // cells remain; with 30 columns only 6 would, so the text goes out without a bar.
  const int barWidth = std::min(kMaxBarWidth, columns - 1 - textWidth - 3);
  if (barWidth < kMinBarWidth) return text;
  // Clamping keeps filled between 0 and barWidth; a negative count would turn into a huge string
  // size below.
  const double fraction = std::clamp(ProgressPercent(model) / 100.0, 0.0, 1.0);
  const int filled = static_cast<int>(std::lround(fraction * barWidth));
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(barWidth - filled), '-') + "] " + text;
}

std::string PlainProgressLine(const CProgressModel& model) { return TrimBlanks(model.Text()); }

CTerminalProgress::CTerminalProgress(ProgressOutput output) : output_(std::move(output)) {}

void CTerminalProgress::SetRange(std::int32_t low, std::int32_t high) {
  std::lock_guard lock(mutex_);
  model_.SetRange(low, high);
}

void CTerminalProgress::SetStep(std::int32_t step) {
  std::lock_guard lock(mutex_);
  model_.SetStep(step);
}

void CTerminalProgress::SetPos(std::int32_t pos) {
  std::lock_guard lock(mutex_);
  model_.SetPos(pos);
}

void CTerminalProgress::StepIt() {
  std::lock_guard lock(mutex_);
  model_.StepIt();
}

void CTerminalProgress::SetLabel(const std::string& label) {
  std::lock_guard lock(mutex_);
  model_.SetLabel(label);
}

void CTerminalProgress::SetAddress(std::uint32_t address) {
  std::lock_guard lock(mutex_);
  model_.SetAddress(address);
}

void CTerminalProgress::Show() {
  std::lock_guard lock(mutex_);
  // Forgetting the last line makes the next plain repaint write one even for the same label and
  // tenth. A Show while already visible must not repeat a line.
  if (!visible_) {
    lastLabel_.clear();
    lastTenth_ = -1;
  }
  visible_ = true;
}

void CTerminalProgress::Hide() {
  std::lock_guard lock(mutex_);
  HideLocked();
}

// The caller holds mutex_. RepaintNow must use this rather than Hide, since a std::mutex may not
// be locked twice by one thread.
void CTerminalProgress::HideLocked() {
  visible_ = false;
  EndLineLocked();
}

void CTerminalProgress::RepaintNow() {
  std::lock_guard lock(mutex_);
  model_.Paint();
  if (!visible_ || !output_.write) return;
  if (output_.terminal) {
    const int columns = output_.columns ? output_.columns() : kDefaultColumns;
    // Clearing after the text removes what a longer previous line left behind.
    output_.write("\r" + RenderProgressBar(model_, columns) + kClearToEndOfLine);
    lineOpen_ = true;
  } else {
    // 37 % gives tenth 3, and only 100 % gives 10. A new address alone writes no line.
    const int tenth = static_cast<int>(std::floor(std::clamp(ProgressPercent(model_), 0.0, 100.0) / 10.0));
    if (model_.Label() != lastLabel_ || tenth != lastTenth_) {
      output_.write(PlainProgressLine(model_) + "\n");
      lastLabel_ = model_.Label();
      lastTenth_ = tenth;
    }
  }
  // The desktop bar hides itself at the upper bound; so does this one.
  if (model_.Complete()) HideLocked();
}

bool CTerminalProgress::IsComplete() const {
  std::lock_guard lock(mutex_);
  return model_.Complete();
}

void CTerminalProgress::EndLine() {
  std::lock_guard lock(mutex_);
  EndLineLocked();
}

void CTerminalProgress::EndLineLocked() {
  if (lineOpen_ && output_.write) output_.write("\n");
  lineOpen_ = false;
}

}  // namespace tavix::cli
