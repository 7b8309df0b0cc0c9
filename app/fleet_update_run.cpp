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
#include "session/update_run.h"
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

CFleetUpdateRun::~CFleetUpdateRun() = default;

bool CFleetUpdateRun::Running() const { return run_ && run_->Running(); }

void CFleetUpdateRun::Stop() {
  if (run_) run_->Stop();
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

  window_.busy = 1;
  window_.Commands().UpdateStarts();
  window_.ApplyCommandStates();
  // The window stays open until every device being written is done, and the language
  // cannot change, which would delete the rows and their devices.
  window_.SetUpdateRunning(true);

  shown_.assign(plan.size(), FleetRowState::kOutside);
  rowOf_.clear();
  devices_.clear();
  for (const FleetItem& item : plan) {
    rowOf_[item.device] = devices_.size();
    devices_.push_back(item.device);
  }
  list.ClearRowProgress();
  board_ = std::make_unique<CFleetProgressBoard>(plan, [this] {
    // Many changes on the jobs' threads make one repaint on the window's.
    if (!showQueued_.exchange(true)) PostQueuedCall(this, [this] { ShowProgress(); });
  });
  CTextProgressCtrl& bar = window_.ProgressBar();
  bar.SetAddress(0);
  bar.SetPos(0);
  bar.Show();
  ShowProgress();

  CUpdateRun::Options options;
  options.jobs = 0;
  options.numbered = true;
  options.barOf = [this](const FleetItem& item) -> IProgressDisplay& { return board_->BarOf(rowOf_.at(item.device)); };
  CUpdateRun::Events events;
  events.deviceStarted = [this](FleetItem& item, std::size_t, std::size_t) {
    board_->Started(rowOf_.at(item.device));
    RefreshRowOf(item.device);
  };
  events.deviceFinished = [this](FleetItem& item) { board_->Ended(rowOf_.at(item.device), item.result); };
  events.jobEnded = [this] {
    PostQueuedCall(this, [this] {
      // A close asked for meanwhile lets no other device start.
      if (window_.ClosePending()) run_->Stop();
      run_->Next();
    });
  };
  events.allDone = [this](std::vector<FleetItem>& items) { Finish(items); };
  // The run before is over: its jobs have ended.
  run_ = std::make_unique<CUpdateRun>(std::move(plan), kUpdatePlain, std::move(options), std::move(events));
  run_->Start();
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
    progress.done = static_cast<double>(CFleetProgressBoard::BarShare(row)) / CFleetProgressBoard::kDeviceShare;
    progress.running = !HasEnded(row.state);
    // A device that is done is the window's again: its row shows what it has now.
    if (HasEnded(row.state) && !HasEnded(shown_[i])) RefreshRowOf(devices_[i]);
    shown_[i] = row.state;
    list.ShowRowProgress(devices_[i], progress);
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

void CFleetUpdateRun::Finish(const std::vector<FleetItem>& items) {
  int ok = 0;
  int failed = 0;
  for (const FleetItem& item : items) {
    ok += item.result == FleetResult::kOk ? 1 : 0;
    failed += item.result == FleetResult::kFailed ? 1 : 0;
    if (item.result == FleetResult::kNotAttempted) board_->Ended(rowOf_.at(item.device), item.result);
  }
  ShowProgress();
  window_.ProgressBar().Hide();
  window_.busy = 0;
  std::optional<DeviceRowState> selected;
  const int mark = window_.DeviceList().SelectionMark();
  if (mark >= 0) selected = window_.DeviceList().StateOfRow(mark);
  const CDevice* current = CurrentDevice();
  window_.Commands().UpdateEnds(selected, current ? std::optional<int>(current->GetKind()) : std::nullopt);
  window_.ApplyCommandStates();
  if (!window_.ClosePending()) {
    TheApp().MessageBox(Summary(items), MsgButtons::kOk, failed > 0 ? MsgIcon::kError : MsgIcon::kInformation);
  }
  emit Finished(ok, failed);
  // Last: a close asked for during the run takes effect here.
  window_.SetUpdateRunning(false);
}

void CFleetUpdateRun::RefreshRowOf(const CDevice* device) {
  CDeviceListCtrl& list = window_.DeviceList();
  list.RefreshRow(list.RowOf(device));
  // repaint draws at once instead of waiting for the event loop, so the busy state shows before
  // the job starts.
  list.viewport()->repaint();
}

}  // namespace tavix
