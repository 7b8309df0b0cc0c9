#include "app/fleet_update_run.h"

#include "app/device_list_ctrl.h"
#include "app/main_window.h"
#include "app/queued_call.h"
#include "app/text_progress_ctrl.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "session/current_device.h"
#include "session/update_session.h"
#include "transport/port_name.h"

namespace tavix {
namespace {

// "Heron or Ibis on COM4 (1.00 -> 1.05)"
std::string ItemLine(const FleetItem& item) {
  return item.kindName + " " + ShortPortName(item.device->Record().port) + " (" + item.from + " -> " + item.to + ")";
}

}  // namespace

CFleetUpdateRun::CFleetUpdateRun(CMainDlg& window) : QObject(&window), window_(window) {}

CFleetUpdateRun::~CFleetUpdateRun() {
  if (job_) job_->Wait();
}

bool CFleetUpdateRun::Start() {
  if (running_ || window_.UpdateRunning() || window_.Searching() || window_.busy.load() != 0) return false;
  CDeviceListCtrl& list = window_.DeviceList();
  std::vector<CDevice*> rows;
  for (int row = 0; row < list.rowCount(); ++row) rows.push_back(list.DeviceOfRow(row));
  plan_ = PlanFleetUpdate(rows, CMainDlg::kModeUpdate);
  count_ = FleetUpdateCount(plan_);
  if (count_ == 0) {
    // Blue rows that this way cannot update are named with the reason.
    const std::string text = plan_.empty() ? LoadText(text_ids::kUpdateAllNothing) : Summary();
    TheApp().MessageBox(text, MsgButtons::kOk, MsgIcon::kInformation);
    return false;
  }
  const std::string question = FormatText(LoadCountText(text_ids::kUpdateAllQuestionOne, text_ids::kUpdateAllQuestion, static_cast<long long>(count_)), static_cast<int>(count_));
  if (TheApp().MessageBox(question, MsgButtons::kYesNo, MsgIcon::kQuestion) != MsgResult::kYes) return false;

  running_ = true;
  next_ = 0;
  started_ = 0;
  window_.busy = 1;
  window_.Commands().UpdateStarts();
  window_.ApplyCommandStates();
  // The window stays open until the device being written is done, and the language
  // cannot change, which would delete the rows and their devices.
  window_.SetUpdateRunning(true);
  progress_ = std::make_unique<CFleetProgress>(window_.ProgressBar());
  if (!job_) job_ = std::make_unique<CUpdateJob>();
  StartNext();
  return true;
}

void CFleetUpdateRun::StartNext() {
  // A close asked for meanwhile ends the run after the device that was being written.
  while (next_ < plan_.size() && plan_[next_].result != FleetResult::kPlanned) ++next_;
  if (next_ >= plan_.size() || window_.ClosePending()) {
    Finish();
    return;
  }
  const std::size_t index = next_++;
  FleetItem& item = plan_[index];
  progress_->SetDevice(++started_, count_);
  // The row turns busy before the first byte is sent.
  item.device->SetBusy(true);
  RefreshRowOf(item.device);
  itemStart_ = std::chrono::steady_clock::now();
  job_->Start(*item.device, CMainDlg::kModeUpdate, *progress_, [this, index](const UpdateOutcome& outcome) {
    PostQueuedCall(this, [this, index, outcome] { OnItemFinished(index, outcome); });
  });
}

void CFleetUpdateRun::OnItemFinished(std::size_t index, const UpdateOutcome& outcome) {
  job_->Wait();
  FleetItem& item = plan_[index];
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - itemStart_;
  item.seconds = took.count();
  item.outcome = outcome;
  item.historyProblem = job_->HistoryProblem();
  item.result = outcome.Succeeded() ? FleetResult::kOk : FleetResult::kFailed;
  if (outcome.Succeeded()) item.to = item.device->GetVersionText();
  RefreshRowOf(item.device);
  StartNext();
}

std::string CFleetUpdateRun::Summary() const {
  int ok = 0;
  int failed = 0;
  int skipped = 0;
  std::string failures;
  std::string skips;
  std::string historyProblem;
  for (const FleetItem& item : plan_) {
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
  std::string summary = FormatText(LoadCountText(text_ids::kUpdateAllSummaryOne, text_ids::kUpdateAllSummary, static_cast<long long>(count_)), ok, static_cast<int>(count_), failed, skipped);
  if (!failures.empty()) summary += "\n\n" + LoadText(text_ids::kUpdateAllFailedList) + failures;
  if (!skips.empty()) summary += "\n\n" + LoadText(text_ids::kUpdateAllSkippedList) + skips;
  if (!historyProblem.empty()) {
    summary += "\n\n" + FormatText(LoadText(text_ids::kUpdateHistoryNotWritten), historyProblem.c_str());
  }
  return summary;
}

void CFleetUpdateRun::Finish() {
  running_ = false;
  int ok = 0;
  int failed = 0;
  for (const FleetItem& item : plan_) {
    ok += item.result == FleetResult::kOk ? 1 : 0;
    failed += item.result == FleetResult::kFailed ? 1 : 0;
  }
  window_.busy = 0;
  std::optional<DeviceRowState> selected;
  const int mark = window_.DeviceList().SelectionMark();
  if (mark >= 0) selected = window_.DeviceList().StateOfRow(mark);
  const CDevice* current = CurrentDevice();
  window_.Commands().UpdateEnds(selected, current ? std::optional<int>(current->GetKind()) : std::nullopt);
  window_.ApplyCommandStates();
  if (!window_.ClosePending()) {
    TheApp().MessageBox(Summary(), MsgButtons::kOk, failed > 0 ? MsgIcon::kError : MsgIcon::kInformation);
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
