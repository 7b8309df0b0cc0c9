// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recorders.h"

namespace tavix::testing {

MsgResult CMessageRecorder::Show(const MessageBoxRequest& request) {
  shown_.push_back(request);
  // A queued answer wins over the buttons, even if the request does not offer it.
  if (!answers_.empty()) {
    MsgResult answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  switch (request.buttons) {
    case MsgButtons::kYesNo: case MsgButtons::kYesNoCancel: return MsgResult::kYes;
    case MsgButtons::kRetryCancel: return MsgResult::kRetry;
    case MsgButtons::kAbortRetryIgnore: return MsgResult::kAbort;
    default: return MsgResult::kOk;
  }
}

std::vector<std::string> CMessageRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const auto& r : shown_) texts.push_back(r.text);
  return texts;
}

void CProgressRecorder::RepaintNow() {
  painted_.push_back(model_.Paint());
  // A paint at the upper bound hides the bar, as the desktop bar does.
  if (model_.Complete()) visible_ = false;
}

}  // namespace tavix::testing
