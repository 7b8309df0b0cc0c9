// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/update_run.h"

#include "cable/device.h"
#include "core/ui.h"
#include "session/update_session.h"

namespace tavix {

CUpdateRun::CUpdateRun(std::vector<FleetItem> plan, UpdateMode mode, IProgressDisplay& bar, bool numbered,
                       Events events)
    : CUpdateRun(std::move(plan), mode,
                 Options{1, [&bar](const FleetItem&) -> IProgressDisplay& { return bar; }, numbered, false},
                 std::move(events)) {}

CUpdateRun::CUpdateRun(std::vector<FleetItem> plan, UpdateMode mode, Options options, Events events)
    : plan_(std::move(plan)), mode_(mode), options_(std::move(options)), events_(std::move(events)),
      rule_(options_.jobs), closed_(!options_.open), closeAsked_(!options_.open) {
  for (std::size_t i = 0; i < plan_.size(); ++i) Plan(i);
}

CUpdateRun::~CUpdateRun() {
  for (SJob& job : jobs_) {
    if (job.thread.joinable()) job.thread.join();
  }
}

void CUpdateRun::Add(FleetItem item) {
  {
    std::lock_guard lock(mutex_);
    if (closeAsked_) return;
    added_.push_back(std::move(item));
  }
  Wake();
}

void CUpdateRun::ClosePlan() {
  {
    std::lock_guard lock(mutex_);
    if (closeAsked_) return;
    closeAsked_ = true;
  }
  Wake();
}

void CUpdateRun::Wake() {
  changed_.notify_all();
  if (events_.jobEnded) events_.jobEnded();
}

// Nothing was sent to a device the run stopped before: its outcome is no success (an
// outcome left as it was made would read as one), and it never reached its boot loader.
void CUpdateRun::NotAttempted(FleetItem& item) {
  item.result = FleetResult::kNotAttempted;
  item.outcome = UpdateOutcome::Failed(UpdateStep::kBootLoader);
}

void CUpdateRun::Plan(std::size_t index) {
  FleetItem& item = plan_[index];
  if (item.result != FleetResult::kPlanned) return;
  if (stopAsked_.load()) {
    NotAttempted(item);
    return;
  }
  rule_.Queue(index, *item.device);
  ++planned_;
}

void CUpdateRun::TakeAdded() {
  std::vector<FleetItem> added;
  {
    std::lock_guard lock(mutex_);
    added.swap(added_);
    closed_ = closeAsked_;
  }
  for (FleetItem& item : added) {
    plan_.push_back(std::move(item));
    Plan(plan_.size() - 1);
  }
}

void CUpdateRun::StartJob(std::size_t index) {
  FleetItem& item = plan_[index];
  ++started_;
  SJob& job = jobs_.emplace_back();
  job.index = index;
  job.bar = &options_.barOf(item);
  if (options_.numbered && closed_) {
    job.numbered = std::make_unique<CFleetProgress>(*job.bar);
    job.numbered->SetDevice(started_, planned_);
    job.bar = job.numbered.get();
  }
  // The row turns busy before the first byte is sent.
  item.device->SetBusy(true);
  if (events_.deviceStarted) events_.deviceStarted(item, started_, closed_ ? planned_ : 0);
  job.work = plan_[index];
  job.thread = std::thread([this, &job] {
    FleetItem& work = job.work;
    work.outcome = RunDeviceUpdate(*work.device, mode_, *job.bar, &work.historyProblem, &work.seconds, work.start);
    {
      std::lock_guard lock(mutex_);
      job.ended = true;
      anyEnded_ = true;
    }
    Wake();
  });
}

void CUpdateRun::EndJob(std::list<SJob>::iterator job) {
  job->thread.join();
  const std::size_t index = job->index;
  FleetItem& item = plan_[index];
  item = std::move(job->work);
  item.result = item.outcome.Succeeded() ? FleetResult::kOk : FleetResult::kFailed;
  if (item.outcome.Succeeded()) item.to = item.device->GetVersionText();
  rule_.Ended(index);
  jobs_.erase(job);
  if (events_.deviceFinished) events_.deviceFinished(plan_[index]);
}

bool CUpdateRun::Pump() {
  TakeAdded();
  std::vector<std::list<SJob>::iterator> ended;
  {
    std::lock_guard lock(mutex_);
    anyEnded_ = false;
    for (auto job = jobs_.begin(); job != jobs_.end(); ++job) {
      if (job->ended) ended.push_back(job);
    }
  }
  // The ends before the starts: a device that waited for a channel starts after the
  // device before it on that channel was reported done.
  for (auto job : ended) EndJob(job);
  if (stopAsked_.load()) {
    for (std::size_t index : rule_.TakeWaiting()) NotAttempted(plan_[index]);
  } else {
    while (const std::optional<std::size_t> index = rule_.TakeStartable()) StartJob(*index);
  }
  if (!jobs_.empty() || rule_.AnyWaiting() || !closed_) return false;
  running_ = false;
  // The owner may start its next run from here and so end this one: nothing of this
  // object is touched once the event is out.
  const auto allDone = events_.allDone;
  if (allDone) allDone(plan_);
  return true;
}

bool CUpdateRun::HasWork() const { return anyEnded_ || !added_.empty() || closeAsked_ != closed_; }

void CUpdateRun::RunHere() {
  running_ = true;
  while (!Pump()) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return HasWork(); });
  }
}

void CUpdateRun::Start() {
  running_ = true;
  Pump();
}

void CUpdateRun::Next() {
  if (running_) Pump();
}

}  // namespace tavix
