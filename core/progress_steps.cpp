// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/progress_steps.h"

#include <cmath>

#include "core/texts.h"
#include "core/ui.h"

namespace tavix {

CProgressSteps::CProgressSteps(IProgressDisplay* display, std::int32_t total, const std::string& label)
    : display_(display), parent_(nullptr), begin_(0), weight_(total), total_(total) {
  if (!display_) return;
  display_->SetRange(0, total);
  display_->SetPos(0);
  display_->SetAddress(0);
  display_->SetLabel(label);
  display_->Show();
  display_->RepaintNow();
}

CProgressSteps::CProgressSteps(IProgressDisplay* display, std::int32_t total, int labelTextId)
    : CProgressSteps(display, total, display ? LoadText(labelTextId) : std::string()) {}

CProgressSteps::CProgressSteps(CProgressSteps* parent, std::int32_t weight, std::int32_t total)
    : display_(parent->display_), parent_(parent), begin_(parent->done_), weight_(weight), total_(total) {}

CProgressSteps::~CProgressSteps() {
  if (parent_) {
    parent_->done_ = begin_ + weight_;
  } else if (display_) {
    display_->Hide();
  }
}

CProgressSteps CProgressSteps::Step(std::int32_t weight, std::int32_t total) { return CProgressSteps(this, weight, total); }

// Carried as a fraction through every level and cut to whole units only on the bar,
// so that nested steps do not each round down; the small allowance keeps a fraction
// that should land on a whole unit from falling just short of it.
std::int32_t CProgressSteps::OnBar(double position) const {
  if (!parent_) return static_cast<std::int32_t>(std::floor(position + 1e-9));
  const double share = total_ == 0 ? 0.0 : position * weight_ / total_;
  return parent_->OnBar(begin_ + share);
}

void CProgressSteps::SetLabel(const std::string& label) {
  if (!display_) return;
  display_->SetLabel(label);
  display_->RepaintNow();
}

void CProgressSteps::SetLabel(int textId) {
  if (display_) SetLabel(LoadText(textId));
}

void CProgressSteps::SetAddress(std::uint32_t address) {
  if (!display_) return;
  display_->SetAddress(address);
  display_->RepaintNow();
}

void CProgressSteps::SetPosition(std::int32_t position, std::uint32_t address) {
  if (!display_) return;
  display_->SetPos(OnBar(position));
  display_->SetAddress(address);
  display_->RepaintNow();
}

}  // namespace tavix
