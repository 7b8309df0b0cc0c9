// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A progress display that keeps every paint: position, address and label at the moment
// of each repaint, so a test can follow a whole burn.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ui.h"

namespace tavix::testing {

struct SPaint {
  std::int32_t pos;
  std::uint32_t address;
  std::string label;
};

class CProgressLog : public IProgressDisplay {
 public:
  void SetRange(std::int32_t low, std::int32_t high) override { low_ = low; high_ = high; }
  void SetStep(std::int32_t) override {}
  void SetPos(std::int32_t pos) override { pos_ = pos; }
  void StepIt() override {}
  void SetLabel(const std::string& label) override { label_ = label; }
  void SetAddress(std::uint32_t address) override { address_ = address; }
  void Show() override { visible_ = true; ++shows_; }
  void Hide() override { visible_ = false; ++hides_; }
  void RepaintNow() override {
    paints_.push_back({pos_, address_, label_});
    if (onPaint_) onPaint_(paints_.back());
  }
  bool IsComplete() const override { return false; }

  // Called on the updating thread at every paint: lets a test act at a chosen moment
  // of a burn.
  void OnPaint(std::function<void(const SPaint&)> hook) { onPaint_ = std::move(hook); }

  std::int32_t Low() const { return low_; }
  std::int32_t High() const { return high_; }
  bool Visible() const { return visible_; }
  int Shows() const { return shows_; }
  int Hides() const { return hides_; }
  const std::vector<SPaint>& Paints() const { return paints_; }
  // The labels in the order they were painted, each run of equal labels once.
  std::vector<std::string> LabelRuns() const;
  // The positions painted, each run of equal positions once.
  std::vector<std::int32_t> PositionRuns() const;

 private:
  std::int32_t low_ = 0, high_ = 0, pos_ = 0;
  std::uint32_t address_ = 0;
  std::string label_;
  bool visible_ = false;
  int shows_ = 0, hides_ = 0;
  std::vector<SPaint> paints_;
  std::function<void(const SPaint&)> onPaint_;
};

}  // namespace tavix::testing
