// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line of text the progress bar shows over its bar.
#include <cstdint>
#include <string>

namespace tavix {

// "%5.1f %% %s %06lXh " with an address, "%5.1f %% %s " without (address 0).
std::string FormatProgressText(std::int32_t low, std::int32_t high, std::int32_t pos,
                               const std::string& label, std::uint32_t address);

// The state behind a progress bar, shared by the desktop bar, the terminal bar and
// the test recorder so that all of them compute percentage and completion alike.
class CProgressModel {
 public:
  void SetRange(std::int32_t low, std::int32_t high) { low_ = low; high_ = high; }
  void SetStep(std::int32_t step) { step_ = step; }
  void SetPos(std::int32_t pos) { pos_ = pos; }
  // Steps wrap to the lower bound past the upper one, as a progress bar does.
  void StepIt();
  void SetLabel(const std::string& label) { label_ = label; }
  void SetAddress(std::uint32_t address) { address_ = address; }

  // What a paint does: the text, and complete := pos has reached the upper bound.
  std::string Paint();

  std::int32_t Low() const { return low_; }
  std::int32_t High() const { return high_; }
  std::int32_t Pos() const { return pos_; }
  const std::string& Label() const { return label_; }
  std::uint32_t Address() const { return address_; }
  bool Complete() const { return complete_; }
  std::string Text() const { return FormatProgressText(low_, high_, pos_, label_, address_); }

 private:
  std::int32_t low_ = 0, high_ = 100, pos_ = 0, step_ = 10;
  std::string label_;
  std::uint32_t address_ = 0;
  bool complete_ = false;
};

}  // namespace tavix
