// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's "Update all": one question, then the firmware update of every blue row
// in turn on the window's bar through one update run, and one message at the end that
// lists what failed and what was skipped. The window's busy flag and command states
// follow the run's events.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "session/fleet_update.h"

namespace tavix {

class CMainDlg;
class CUpdateRun;

class CFleetUpdateRun : public QObject {
  Q_OBJECT

 public:
  explicit CFleetUpdateRun(CMainDlg& window);
  // Waits for the update that runs: a burn is never cut short.
  ~CFleetUpdateRun() override;

  // Asks, then starts the first device and returns; false when nothing was started
  // (no row needs an update, the question was answered with no, the window is busy).
  bool Start();
  bool Running() const;

 signals:
  // After the summary message: how many were updated and how many failed.
  void Finished(int updated, int failed);

 private:
  void Finish(const std::vector<FleetItem>& items);
  // "i of n devices updated ..." with the failures and skips listed.
  std::string Summary(const std::vector<FleetItem>& items) const;
  void RefreshRowOf(const CDevice* device);

  CMainDlg& window_;
  std::unique_ptr<CUpdateRun> run_;
};

}  // namespace tavix
