// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/update_run.h"

#include "cable/device.h"
#include "core/ui.h"
#include "session/update_session.h"

namespace tavix {

CUpdateRun::CUpdateRun(std::vector<FleetItem> plan, UpdateMode mode, IProgressDisplay& bar, bool numbered, Events events)
    : plan_(std::move(plan)), mode_(mode), bar_(bar), events_(std::move(events)) {
  count_ = FleetUpdateCount(plan_);
  if (numbered) progress_ = std::make_unique<CFleetProgress>(bar_);
}

CUpdateRun::~CUpdateRun() {
  if (job_.joinable()) job_.join();
}

FleetItem* CUpdateRun::TakeNext() {
  while (next_ < plan_.size() && plan_[next_].result != FleetResult::kPlanned) ++next_;
  if (next_ < plan_.size() && !stopAsked_.load()) return &plan_[next_++];
  for (FleetItem& item : plan_) {
    if (item.result == FleetResult::kPlanned) item.result = FleetResult::kNotAttempted;
  }
  return nullptr;
}

void CUpdateRun::BeginItem(FleetItem& item) {
  current_ = &item;
  ++started_;
  if (progress_) progress_->SetDevice(started_, count_);
  // The row turns busy before the first byte is sent.
  item.device->SetBusy(true);
  if (events_.deviceStarted) events_.deviceStarted(item, started_, count_);
}

void CUpdateRun::RunItem(FleetItem& item) {
  IProgressDisplay& progress = progress_ ? static_cast<IProgressDisplay&>(*progress_) : bar_;
  item.outcome = RunDeviceUpdate(*item.device, mode_, progress, &item.historyProblem, &item.seconds, item.start);
}

void CUpdateRun::EndItem(FleetItem& item) {
  current_ = nullptr;
  item.result = item.outcome.Succeeded() ? FleetResult::kOk : FleetResult::kFailed;
  if (item.outcome.Succeeded()) item.to = item.device->GetVersionText();
  if (events_.deviceFinished) events_.deviceFinished(item);
}

void CUpdateRun::Done() {
  running_ = false;
  // The owner may start its next run from here and so end this one: nothing of this
  // object is touched once the event is out.
  const auto allDone = events_.allDone;
  if (allDone) allDone(plan_);
}

void CUpdateRun::RunHere() {
  running_ = true;
  while (FleetItem* item = TakeNext()) {
    BeginItem(*item);
    RunItem(*item);
    EndItem(*item);
  }
  Done();
}

void CUpdateRun::Start() {
  running_ = true;
  Next();
}

void CUpdateRun::Next() {
  if (job_.joinable()) job_.join();
  if (current_) EndItem(*current_);
  FleetItem* item = TakeNext();
  if (!item) {
    Done();
    return;
  }
  BeginItem(*item);
  job_ = std::thread([this, item] {
    RunItem(*item);
    if (events_.jobEnded) events_.jobEnded();
  });
}

}  // namespace tavix
