// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fleet_display.h"

#include <algorithm>

#include "cli/terminal_text.h"

namespace tavix::cli {
namespace {

constexpr int kDefaultColumns = 80;
constexpr char kClearToEndOfLine[] = "\x1b[K";
constexpr char kClearToEndOfScreen[] = "\x1b[J";
// A bar that only moved is drawn again at most this often; a new phase at once. Six
// cables each stepping per block would otherwise rewrite the block hundreds of times
// a second.
constexpr std::chrono::milliseconds kRedrawEvery{50};

std::string CursorUp(std::size_t lines) { return "\x1b[" + std::to_string(lines) + "A"; }

// A line that wrapped would move every line below it and break the count of lines to go
// back up: what does not fit is cut, at a character's boundary.
std::string FitToColumns(std::string line, int columns) {
  const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 1));
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    if (++characters > room) {
      line.resize(i);
      break;
    }
  }
  return line;
}

}  // namespace

class CFleetDisplay::CLine : public IProgressDisplay {
 public:
  CLine(CFleetDisplay& display, std::string head) : display_(display), head_(std::move(head)) {}

  void SetRange(std::int32_t low, std::int32_t high) override {
    std::lock_guard lock(display_.mutex_);
    model_.SetRange(low, high);
  }
  void SetStep(std::int32_t step) override {
    std::lock_guard lock(display_.mutex_);
    model_.SetStep(step);
  }
  void SetPos(std::int32_t pos) override {
    std::lock_guard lock(display_.mutex_);
    model_.SetPos(pos);
  }
  void StepIt() override {
    std::lock_guard lock(display_.mutex_);
    model_.StepIt();
  }
  void SetLabel(const std::string& label) override {
    std::lock_guard lock(display_.mutex_);
    model_.SetLabel(label);
  }
  void SetAddress(std::uint32_t address) override {
    std::lock_guard lock(display_.mutex_);
    model_.SetAddress(address);
  }
  void Show() override {
    std::lock_guard lock(display_.mutex_);
    visible_ = true;
  }
  void Hide() override {
    std::lock_guard lock(display_.mutex_);
    visible_ = false;
    display_.Redraw(true);
  }
  void RepaintNow() override {
    std::lock_guard lock(display_.mutex_);
    model_.Paint();
    const bool newPhase = model_.Label() != paintedLabel_;
    paintedLabel_ = model_.Label();
    display_.Redraw(newPhase);
  }
  bool IsComplete() const override {
    std::lock_guard lock(display_.mutex_);
    return model_.Complete();
  }

  // With the display's lock held.
  std::string Render(int columns) const {
    const std::string head = head_.empty() ? std::string() : TerminalText(head_) + " ";
    if (!visible_) return head;
    const int rest = columns - static_cast<int>(DisplayWidth(head));
    return head + RenderProgressBar(model_, std::max(rest, 1));
  }

 private:
  CFleetDisplay& display_;
  const std::string head_;
  CProgressModel model_;
  bool visible_ = false;
  std::string paintedLabel_;
};

CFleetDisplay::CFleetDisplay(ProgressOutput output, std::function<unsigned()> disturbed)
    : output_(std::move(output)), disturbed_(std::move(disturbed)) {
  if (disturbed_) disturbedSeen_ = disturbed_();
}

CFleetDisplay::~CFleetDisplay() { Finish(); }

IProgressDisplay& CFleetDisplay::Open(const std::string& head) {
  std::lock_guard lock(mutex_);
  lines_.push_back(std::make_unique<CLine>(*this, head));
  Redraw(true);
  return *lines_.back();
}

void CFleetDisplay::Close(IProgressDisplay& line) {
  std::lock_guard lock(mutex_);
  lines_.remove_if([&line](const std::unique_ptr<CLine>& open) { return open.get() == &line; });
  Redraw(true);
}

void CFleetDisplay::Write(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (!output_.write) return;
  ClearBlock();
  output_.write(text);
  Redraw(true);
}

void CFleetDisplay::Finish() {
  std::lock_guard lock(mutex_);
  ClearBlock();
  finished_ = true;
}

void CFleetDisplay::ClearBlock() {
  if (!output_.terminal || !output_.write || finished_) return;
  if (disturbed_ && disturbed_() != disturbedSeen_) {
    // Something else wrote below the block: it stays, and is not drawn over.
    disturbedSeen_ = disturbed_();
    drawn_ = 0;
  }
  if (drawn_ > 0) output_.write(CursorUp(drawn_) + "\r" + kClearToEndOfScreen);
  drawn_ = 0;
}

void CFleetDisplay::Redraw(bool force) {
  if (!output_.terminal || !output_.write || finished_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  const int columns = output_.columns ? output_.columns() : kDefaultColumns;
  std::string text;
  if (disturbed_ && disturbed_() != disturbedSeen_) {
    disturbedSeen_ = disturbed_();
    drawn_ = 0;
  }
  if (drawn_ > 0) text += CursorUp(drawn_);
  for (const auto& line : lines_) text += "\r" + FitToColumns(line->Render(columns), columns) + kClearToEndOfLine + "\n";
  // Lines of devices that ended go away.
  text += kClearToEndOfScreen;
  drawn_ = lines_.size();
  output_.write(text);
}

}  // namespace tavix::cli
