#pragma once
// The window's "Update all": one question, then the firmware update of every blue row
// in turn on the window's bar, each on a thread of its own as a single update runs,
// and one message at the end that lists what failed and what was skipped.
#include <QObject>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "session/fleet_update.h"

namespace tavix {

class CMainDlg;
class CUpdateJob;

class CFleetUpdateRun : public QObject {
  Q_OBJECT

 public:
  explicit CFleetUpdateRun(CMainDlg& window);
  // Waits for the update that runs: a burn is never cut short.
  ~CFleetUpdateRun() override;

  // Asks, then starts the first device and returns; false when nothing was started
  // (no row needs an update, the question was answered with no, the window is busy).
  bool Start();
  bool Running() const { return running_; }

 signals:
  // After the summary message: how many were updated and how many failed.
  void Finished(int updated, int failed);

 private:
  void StartNext();
  void OnItemFinished(std::size_t index, const UpdateOutcome& outcome);
  void Finish();
  // "i of n devices updated ..." with the failures and skips listed.
  std::string Summary() const;
  void RefreshRowOf(const CDevice* device);

  CMainDlg& window_;
  std::vector<FleetItem> plan_;
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  std::size_t started_ = 0;
  bool running_ = false;
  std::unique_ptr<CFleetProgress> progress_;
  std::unique_ptr<CUpdateJob> job_;
  std::chrono::steady_clock::time_point itemStart_;
};

}  // namespace tavix
