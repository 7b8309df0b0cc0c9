// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/fleet_progress_board.h"

#include <algorithm>

#include "core/texts.h"
#include "generated/text_ids.h"

namespace tavix {

// A device's bar on the board: its update calls these from the job's thread.
class CFleetProgressBoard::CRowBar : public IProgressDisplay {
 public:
  CRowBar(CFleetProgressBoard& board, std::size_t i) : board_(board), i_(i) {}

  void SetRange(std::int32_t low, std::int32_t high) override {
    board_.Change(i_, [&](CProgressModel& m) { m.SetRange(low, high); });
  }
  void SetStep(std::int32_t step) override {
    board_.Change(i_, [&](CProgressModel& m) { m.SetStep(step); });
  }
  void SetPos(std::int32_t pos) override {
    board_.Change(i_, [&](CProgressModel& m) { m.SetPos(pos); });
  }
  void StepIt() override {
    board_.Change(i_, [&](CProgressModel& m) { m.StepIt(); });
  }
  void SetLabel(const std::string& label) override {
    board_.Change(i_, [&](CProgressModel& m) { m.SetLabel(label); });
  }
  void SetAddress(std::uint32_t address) override {
    board_.Change(i_, [&](CProgressModel& m) { m.SetAddress(address); });
  }
  // The row stays on the board from the device's start to the end of the run.
  void Show() override {}
  void Hide() override {}
  void RepaintNow() override {
    board_.Change(i_, [&](CProgressModel& m) { m.Paint(); });
  }
  bool IsComplete() const override {
    std::lock_guard lock(board_.mutex_);
    return board_.rows_[i_].bar.Complete();
  }

 private:
  CFleetProgressBoard& board_;
  const std::size_t i_;
};

CFleetProgressBoard::CFleetProgressBoard(const std::vector<FleetItem>& plan, std::function<void()> changed)
    : rows_(plan.size()), changed_(std::move(changed)) {
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (plan[i].result == FleetResult::kPlanned) rows_[i].state = FleetRowState::kWaiting;
    bars_.push_back(std::make_unique<CRowBar>(*this, i));
  }
}

CFleetProgressBoard::~CFleetProgressBoard() = default;

template <typename F>
void CFleetProgressBoard::Change(std::size_t i, F change) {
  {
    std::lock_guard lock(mutex_);
    change(rows_[i].bar);
  }
  if (changed_) changed_();
}

IProgressDisplay& CFleetProgressBoard::BarOf(std::size_t i) { return *bars_[i]; }

void CFleetProgressBoard::Started(std::size_t i) {
  {
    std::lock_guard lock(mutex_);
    rows_[i].state = FleetRowState::kRunning;
  }
  if (changed_) changed_();
}

void CFleetProgressBoard::Ended(std::size_t i, FleetResult result) {
  {
    std::lock_guard lock(mutex_);
    FleetRowState& state = rows_[i].state;
    if (state == FleetRowState::kOutside) return;
    state = result == FleetResult::kOk       ? FleetRowState::kOk
            : result == FleetResult::kFailed ? FleetRowState::kFailed
                                             : FleetRowState::kNotAttempted;
  }
  if (changed_) changed_();
}

std::vector<FleetRowProgress> CFleetProgressBoard::Rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

namespace {

std::int32_t ShareOf(const CProgressModel& bar) {
  if (bar.High() <= bar.Low()) return 0;
  const double done = static_cast<double>(bar.Pos() - bar.Low()) / (bar.High() - bar.Low());
  return static_cast<std::int32_t>(std::clamp(done, 0.0, 1.0) * CFleetProgressBoard::kDeviceShare);
}

}  // namespace

std::int32_t CFleetProgressBoard::DoneShare(const FleetRowProgress& row) {
  switch (row.state) {
    case FleetRowState::kOutside:
    case FleetRowState::kWaiting: return 0;
    case FleetRowState::kRunning: return ShareOf(row.bar);
    case FleetRowState::kOk:
    case FleetRowState::kFailed:
    case FleetRowState::kNotAttempted: return kDeviceShare;
  }
  return 0;
}

std::int32_t CFleetProgressBoard::BarShare(const FleetRowProgress& row) {
  switch (row.state) {
    case FleetRowState::kOutside:
    case FleetRowState::kWaiting:
    case FleetRowState::kNotAttempted: return 0;
    case FleetRowState::kRunning:
    case FleetRowState::kFailed: return ShareOf(row.bar);
    case FleetRowState::kOk: return kDeviceShare;
  }
  return 0;
}

CFleetProgressBoard::Whole CFleetProgressBoard::WholeOf(const std::vector<FleetRowProgress>& rows) {
  Whole whole;
  for (const FleetRowProgress& row : rows) {
    if (row.state == FleetRowState::kOutside) continue;
    ++whole.taking;
    whole.high += kDeviceShare;
    whole.pos += DoneShare(row);
    const bool ended = row.state == FleetRowState::kOk || row.state == FleetRowState::kFailed ||
                       row.state == FleetRowState::kNotAttempted;
    whole.ended += ended ? 1 : 0;
  }
  return whole;
}

std::string CFleetProgressBoard::RowText(const FleetRowProgress& row) {
  switch (row.state) {
    case FleetRowState::kOutside: return {};
    case FleetRowState::kWaiting: return LoadText(text_ids::kFleetRowWaiting);
    case FleetRowState::kRunning: return row.bar.Text();
    case FleetRowState::kOk: return LoadText(text_ids::kFleetResultOk);
    case FleetRowState::kFailed: return LoadText(text_ids::kFleetResultFailed);
    case FleetRowState::kNotAttempted: return LoadText(text_ids::kFleetRowNotStarted);
  }
  return {};
}

}  // namespace tavix
