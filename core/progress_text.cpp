// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/progress_text.h"

#include "core/fixed_texts.h"
#include "core/texts.h"

namespace tavix {

std::string FormatProgressText(std::int32_t low, std::int32_t high, std::int32_t pos,
                               const std::string& label, std::uint32_t address) {
  // An empty range would divide by zero; show it as done rather than as garbage.
  double percent = high == low ? 100.0 : (pos - low) * 100.0 / (high - low);
  if (address != 0) {
    return FormatText(fixed::kProgressAddressFormat, percent, label.c_str(), static_cast<unsigned long>(address));
  }
  return FormatText(fixed::kProgressFormat, percent, label.c_str());
}

void CProgressModel::StepIt() {
  pos_ += step_;
  if (pos_ > high_) pos_ = low_ + (pos_ - high_);
}

std::string CProgressModel::Paint() {
  complete_ = pos_ >= high_;
  return Text();
}

}  // namespace tavix
