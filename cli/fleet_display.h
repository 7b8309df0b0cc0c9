// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What update --all shows on stderr while devices are written side by side. On a
// terminal: one line per running device (its head, then its own bar with percentage,
// phase and address) and one for the search while it runs, redrawn in place as one
// block; messages are written above the block, which is drawn again below them.
// Without a terminal the lines stay silent (a log gets no bars): the command writes a
// line of its own when a device starts and when it ends. The device's bars are driven
// from their jobs' threads, so every call takes the display's lock.
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "cli/terminal_progress.h"
#include "core/ui.h"

namespace tavix::cli {

class CFleetDisplay {
 public:
  // disturbed: counts what else writes to the terminal behind the display's back (a
  // signal's line); the block is then drawn anew below it instead of over it.
  explicit CFleetDisplay(ProgressOutput output, std::function<unsigned()> disturbed = {});
  ~CFleetDisplay();
  CFleetDisplay(const CFleetDisplay&) = delete;
  CFleetDisplay& operator=(const CFleetDisplay&) = delete;

  bool Terminal() const { return output_.terminal; }
  // A line of its own at the bottom of the block, headed by `head`, until Close.
  IProgressDisplay& Open(const std::string& head);
  void Close(IProgressDisplay& line);
  // Whole lines above the block.
  void Write(const std::string& text);
  // The block is cleared and left alone from here (before the summary).
  void Finish();

 private:
  class CLine;
  // With mutex_ held.
  void Redraw(bool force);
  void ClearBlock();

  ProgressOutput output_;
  std::function<unsigned()> disturbed_;
  unsigned disturbedSeen_ = 0;
  std::mutex mutex_;
  std::list<std::unique_ptr<CLine>> lines_;
  std::size_t drawn_ = 0;
  bool finished_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tavix::cli
