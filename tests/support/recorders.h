// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test doubles for what the core asks of a window: they record what was shown and
// answer as the test says.
#include <deque>
#include <string>
#include <vector>

#include "core/progress_text.h"
#include "core/ui.h"

namespace tavix::testing {

class CMessageRecorder : public IMessageSink {
 public:
  MsgResult Show(const MessageBoxRequest& request) override;
  // Answers given in order; when they run out, the first button's answer.
  void QueueAnswer(MsgResult answer) { answers_.push_back(answer); }
  const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
  std::vector<std::string> Texts() const;
  void Clear() { shown_.clear(); }

 private:
  std::vector<MessageBoxRequest> shown_;
  std::deque<MsgResult> answers_;
};

class CProgressRecorder : public IProgressDisplay {
 public:
  void SetRange(std::int32_t low, std::int32_t high) override { model_.SetRange(low, high); }
  void SetStep(std::int32_t step) override { model_.SetStep(step); }
  void SetPos(std::int32_t pos) override { model_.SetPos(pos); }
  void StepIt() override { model_.StepIt(); }
  void SetLabel(const std::string& label) override { model_.SetLabel(label); }
  void SetAddress(std::uint32_t address) override { model_.SetAddress(address); }
  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  void RepaintNow() override;
  bool IsComplete() const override { return model_.Complete(); }

  const CProgressModel& Model() const { return model_; }
  bool Visible() const { return visible_; }
  // Every text painted, in order.
  const std::vector<std::string>& Painted() const { return painted_; }

 private:
  CProgressModel model_;
  bool visible_ = false;
  std::vector<std::string> painted_;
};

}  // namespace tavix::testing
