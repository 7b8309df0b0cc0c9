// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fleet_update_run.h"

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/queued_call.h"
#include "app/text_progress_ctrl.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/current_device.h"
#include "session/fleet_jobs.h"
#include "session/update_session.h"
#include "transport/port_name.h"

namespace tavix {
namespace {

// "Heron or Ibis on COM4 (1.00 -> 1.05)"
std::string ItemLine(const FleetItem& item) {
  return item.kindName + " " + ShortPortName(item.device->Record().port) + " (" + item.from + " -> " + item.to + ")";
}

bool HasEnded(FleetRowState state) {
  return state == FleetRowState::kOk || state == FleetRowState::kFailed || state == FleetRowState::kNotAttempted;
}

}  // namespace

CFleetUpdateRun::CFleetUpdateRun(CMainDlg& window) : QObject(&window), window_(window) {}

CFleetUpdateRun::~CFleetUpdateRun() {
  stopAsked_.store(true);
  if (jobs_.joinable()) jobs_.join();
}

bool CFleetUpdateRun::Start() {
  if (Running() || window_.UpdateRunning() || window_.Searching() || window_.busy.load() != 0) return false;
  CDeviceListCtrl& list = window_.DeviceList();
  std::vector<CDevice*> rows;
  for (int row = 0; row < list.rowCount(); ++row) rows.push_back(list.DeviceOfRow(row));
  std::vector<FleetItem> plan = PlanFleetUpdate(rows, kUpdatePlain);
  const std::size_t count = FleetUpdateCount(plan);
  if (count == 0) {
    // Blue rows that this way cannot update are named with the reason.
    const std::string text = plan.empty() ? LoadText(text_ids::kUpdateAllNothing) : Summary(plan);
    TheApp().MessageBox(text, MsgButtons::kOk, MsgIcon::kInformation);
    return false;
  }
  const std::string question = FormatText(
      LoadCountText(text_ids::kUpdateAllQuestionOne, text_ids::kUpdateAllQuestionSideBySide, static_cast<long long>(count)),
      static_cast<int>(count));
  if (TheApp().MessageBox(question, MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes) return false;

  // The run before is over: its jobs have ended.
  if (jobs_.joinable()) jobs_.join();
  running_ = true;
  stopAsked_.store(false);
  window_.busy = 1;
  window_.Commands().UpdateStarts();
  window_.ApplyCommandStates();
  // The window stays open until every device being written is done, and the language
  // cannot change, which would delete the rows and their devices.
  window_.SetUpdateRunning(true);

  plan_ = std::move(plan);
  shown_.assign(plan_.size(), FleetRowState::kOutside);
  // Every device of the run is busy from now on, so its row turns yellow and nothing
  // of the window reads the device while its update may own it.
  list.ClearRowProgress();
  for (FleetItem& item : plan_) {
    if (item.result != FleetResult::kPlanned) continue;
    item.device->SetBusy(true);
    RefreshRowOf(item.device);
  }
  board_ = std::make_unique<CFleetProgressBoard>(plan_, [this] {
    // Many changes on the jobs' threads make one repaint on the window's.
    if (!showQueued_.exchange(true)) PostQueuedCall(this, [this] { ShowProgress(); });
  });
  CTextProgressCtrl& bar = window_.ProgressBar();
  bar.SetAddress(0);
  bar.SetPos(0);
  bar.Show();
  ShowProgress();

  jobs_ = std::thread([this] {
    FleetJobHooks hooks;
    hooks.progressOf = [this](std::size_t i) -> IProgressDisplay& { return board_->BarOf(i); };
    hooks.started = [this](std::size_t i) { board_->Started(i); };
    hooks.finished = [this](std::size_t i) { board_->Ended(i, plan_[i].result); };
    hooks.mayStart = [this] { return !stopAsked_.load(); };
    RunFleetJobs(plan_, kUpdatePlain, 0, hooks);
    PostQueuedCall(this, [this] { Finish(); });
  });
  return true;
}

void CFleetUpdateRun::ShowProgress() {
  showQueued_.store(false);
  if (!board_) return;
  const std::vector<FleetRowProgress> rows = board_->Rows();
  CDeviceListCtrl& list = window_.DeviceList();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FleetRowProgress& row = rows[i];
    if (row.state == FleetRowState::kOutside) continue;
    CDeviceListCtrl::RowProgress progress;
    progress.text = ToQt(CFleetProgressBoard::RowText(row));
    progress.done = static_cast<double>(CFleetProgressBoard::DoneShare(row)) / CFleetProgressBoard::kDeviceShare;
    progress.running = !HasEnded(row.state);
    // A device that is done is the window's again: its row shows what it has now.
    if (HasEnded(row.state) && !HasEnded(shown_[i])) RefreshRowOf(plan_[i].device);
    shown_[i] = row.state;
    list.ShowRowProgress(plan_[i].device, progress);
  }
  const CFleetProgressBoard::Whole whole = CFleetProgressBoard::WholeOf(rows);
  CTextProgressCtrl& bar = window_.ProgressBar();
  bar.SetRange(0, whole.high);
  bar.SetPos(whole.pos);
  bar.SetLabel(FormatText(LoadText(text_ids::kFleetDevicesDone), whole.ended, whole.taking));
  bar.RepaintNow();
}

std::string CFleetUpdateRun::Summary(const std::vector<FleetItem>& items) const {
  // What was to be updated: everything not skipped, whether it was reached or not.
  std::size_t count = 0;
  for (const FleetItem& item : items) count += item.result != FleetResult::kSkipped ? 1 : 0;
  int ok = 0;
  int failed = 0;
  int skipped = 0;
  std::string failures;
  std::string skips;
  std::string historyProblem;
  for (const FleetItem& item : items) {
    if (item.result == FleetResult::kOk) ++ok;
    if (item.result == FleetResult::kFailed) {
      ++failed;
      failures += "\n  " + ItemLine(item);
    }
    if (item.result == FleetResult::kSkipped) {
      ++skipped;
      skips += "\n  " + ItemLine(item) + ": " + FleetSkipReason(item, ShortPortName(item.device->Record().port));
    }
    if (!item.historyProblem.empty()) historyProblem = item.historyProblem;
  }
  // Devices not started because the window closes count as neither.
  std::string summary = FormatText(LoadCountText(text_ids::kUpdateAllSummaryOne, text_ids::kUpdateAllSummary, static_cast<long long>(count)), ok, static_cast<int>(count), failed, skipped);
  if (!failures.empty()) summary += "\n\n" + LoadText(text_ids::kUpdateAllFailedList) + failures;
  if (!skips.empty()) summary += "\n\n" + LoadText(text_ids::kUpdateAllSkippedList) + skips;
  if (!historyProblem.empty()) {
    summary += "\n\n" + FormatText(LoadText(text_ids::kUpdateHistoryNotWritten), historyProblem.c_str());
  }
  return summary;
}

void CFleetUpdateRun::Finish() {
  // Every job has ended: the plan and its devices are the window's alone again.
  if (jobs_.joinable()) jobs_.join();
  int ok = 0;
  int failed = 0;
  for (std::size_t i = 0; i < plan_.size(); ++i) {
    FleetItem& item = plan_[i];
    ok += item.result == FleetResult::kOk ? 1 : 0;
    failed += item.result == FleetResult::kFailed ? 1 : 0;
    if (item.result == FleetResult::kNotAttempted) {
      // Its update never began, so nothing else gives the device back.
      item.device->SetBusy(false);
      board_->Ended(i, item.result);
    }
  }
  ShowProgress();
  window_.ProgressBar().Hide();
  running_ = false;
  window_.busy = 0;
  std::optional<DeviceRowState> selected;
  const int mark = window_.DeviceList().SelectionMark();
  if (mark >= 0) selected = window_.DeviceList().StateOfRow(mark);
  const CDevice* current = CurrentDevice();
  window_.Commands().UpdateEnds(selected, current ? std::optional<int>(current->GetKind()) : std::nullopt);
  window_.ApplyCommandStates();
  if (!window_.ClosePending()) {
    TheApp().MessageBox(Summary(plan_), MsgButtons::kOk, failed > 0 ? MsgIcon::kError : MsgIcon::kInformation);
  }
  emit Finished(ok, failed);
  // Last: a close asked for during the run takes effect here.
  window_.SetUpdateRunning(false);
}

void CFleetUpdateRun::RefreshRowOf(const CDevice* device) {
  CDeviceListCtrl& list = window_.DeviceList();
  list.RefreshRow(list.RowOf(device));
  list.viewport()->repaint();
}

}  // namespace tavix
