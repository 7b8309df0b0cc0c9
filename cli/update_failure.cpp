// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/update_failure.h"

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix::cli {
namespace {

int StepTextId(UpdateStep step) {
  switch (step) {
    case UpdateStep::kDone: break;
    case UpdateStep::kNoFirmware: return text_ids::kStoppedNoFirmware;
    case UpdateStep::kNotACableUpdate: return text_ids::kStoppedNotACableUpdate;
    case UpdateStep::kPreparation: return text_ids::kStoppedPreparation;
    case UpdateStep::kNoChannel: return text_ids::kStoppedNoChannel;
    case UpdateStep::kBootLoader: return text_ids::kStoppedBootLoader;
    case UpdateStep::kStub: return text_ids::kStoppedStub;
    case UpdateStep::kReopen: return text_ids::kStoppedReopen;
    case UpdateStep::kSection: return text_ids::kStoppedSection;
    case UpdateStep::kBlock: return text_ids::kStoppedBlock;
  }
  // Reached for kDone and for a value outside the enumeration; UpdateFailureDetail then returns an
  // empty text.
  return 0;
}

int CauseTextId(UpdateCause cause) {
  switch (cause) {
    case UpdateCause::kNone: break;
    case UpdateCause::kNoAnswer: return text_ids::kCauseNoAnswer;
    case UpdateCause::kRefused: return text_ids::kCauseRefused;
    case UpdateCause::kImageUnusable: return text_ids::kCauseImageUnusable;
    case UpdateCause::kPortGone: return text_ids::kCausePortGone;
  }
  return 0;
}

}  // namespace

std::string UpdateFailureDetail(const UpdateOutcome& outcome) {
  const int step = StepTextId(outcome.step);
  if (step == 0) return {};
  std::string detail = ": " + LoadText(step);
  if (outcome.address) {
    detail += " " + FormatText(LoadText(text_ids::kStoppedAtAddress), static_cast<unsigned>(*outcome.address));
  }
  if (const int cause = CauseTextId(outcome.cause)) {
    detail += " (" + LoadText(cause) + ")";
  }
  return detail;
}

}  // namespace tavix::cli
