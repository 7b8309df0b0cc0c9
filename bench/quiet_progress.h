// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A progress display that shows nothing: the benchmarks measure the exchanges, not a
// bar being drawn.
#include <cstdint>
#include <string>

#include "core/ui.h"

namespace tavix::bench {

class CQuietBar : public IProgressDisplay {
 public:
  void SetRange(std::int32_t, std::int32_t) override {}
  void SetStep(std::int32_t) override {}
  void SetPos(std::int32_t) override {}
  void StepIt() override {}
  void SetLabel(const std::string&) override {}
  void SetAddress(std::uint32_t) override {}
  void Show() override {}
  void Hide() override {}
  void RepaintNow() override {}
  bool IsComplete() const override { return false; }
};

}  // namespace tavix::bench
