// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's "Update all": one question, then the firmware update of every blue row,
// the devices on separate channels side by side, and one message at the end that
// lists what failed and what was skipped. Each row shows its own bar and state, the
// window's bar the whole. The window's busy flag and command states follow the run.
#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "session/fleet_progress_board.h"
#include "session/fleet_update.h"

namespace tavix {

class CMainDlg;
class CUpdateRun;

class CFleetUpdateRun : public QObject {
  Q_OBJECT

 public:
  explicit CFleetUpdateRun(CMainDlg& window);
  // Waits for the updates that run: a burn is never cut short.
  ~CFleetUpdateRun() override;

  // Asks, then starts the devices and returns; false when nothing was started (no row
  // needs an update, the question was answered with no, the window is busy).
  bool Start();
  bool Running() const;
  // No device starts after this; the ones that run are brought to their end.
  void Stop();

 signals:
  // After the summary message: how many were updated and how many failed.
  void Finished(int updated, int failed);

 private:
  // On the window's thread: the rows' bars and the window's bar from the board.
  void ShowProgress();
  void Finish(const std::vector<FleetItem>& items);
  // "i of n devices updated ..." with the failures and skips listed.
  std::string Summary(const std::vector<FleetItem>& items) const;
  void RefreshRowOf(const CDevice* device);

  CMainDlg& window_;
  std::unique_ptr<CFleetProgressBoard> board_;
  // The board's row of each device of the run.
  std::map<const CDevice*, std::size_t> rowOf_;
  std::vector<const CDevice*> devices_;
  // What the rows showed last, so that a row is read again once its device is done.
  std::vector<FleetRowState> shown_;
  std::atomic<bool> showQueued_{false};
  std::unique_ptr<CUpdateRun> run_;
};

}  // namespace tavix
