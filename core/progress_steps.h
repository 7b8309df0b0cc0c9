// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bar as a tree of steps: the whole job owns the bar, each step of it can hand out
// a child that counts its own sub-steps in its own units and lands them in the step's
// share of the bar. The whole job hides the bar when it ends, on whatever path it
// leaves, so no early return can leave a stale bar behind. Without a display nothing
// happens, so a job runs the same with or without one.
#include <cstdint>
#include <string>

namespace tavix {

class IProgressDisplay;

class CProgressSteps {
 public:
  // The whole job: range 0 to total, position 0, no address, the label; shown.
  CProgressSteps(IProgressDisplay* display, std::int32_t total, const std::string& label);
  CProgressSteps(IProgressDisplay* display, std::int32_t total, int labelTextId);
  // The whole job hides the bar; a child marks its step done in its parent.
  ~CProgressSteps();
  CProgressSteps(const CProgressSteps&) = delete;
  CProgressSteps& operator=(const CProgressSteps&) = delete;

  // The next step, `weight` units of this progress, counted by the child from 0 to
  // `total` of its own units. The step is done when the child ends.
  [[nodiscard]] CProgressSteps Step(std::int32_t weight, std::int32_t total);

  void SetLabel(const std::string& label);
  void SetLabel(int textId);
  // The address beside the percentage; 0 shows none.
  void SetAddress(std::uint32_t address);
  // Position (in this progress's units) and address at once, one repaint.
  void SetPosition(std::int32_t position, std::uint32_t address);

 private:
  CProgressSteps(CProgressSteps* parent, std::int32_t weight, std::int32_t total);
  // A position of this progress in the bar's units.
  std::int32_t OnBar(double position) const;

  IProgressDisplay* display_;
  CProgressSteps* parent_;
  std::int32_t begin_;   // where the step starts, in the parent's units
  std::int32_t weight_;  // its share, in the parent's units
  std::int32_t total_;   // its own units
  std::int32_t done_ = 0;
};

}  // namespace tavix
