// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a fleet update that runs its devices side by side shows: each device's own bar
// and state, and the whole as the sum over the devices. The devices' updates drive
// their bars from their job threads; a front end reads a snapshot on its own thread
// whenever it is told that something changed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/progress_text.h"
#include "core/ui.h"
#include "session/fleet_update.h"

namespace tavix {

enum class FleetRowState { kOutside, kWaiting, kRunning, kOk, kFailed, kNotAttempted };

struct FleetRowProgress {
  FleetRowState state = FleetRowState::kOutside;
  CProgressModel bar;
};

class CFleetProgressBoard {
 public:
  // Parts of the whole each device stands for.
  static constexpr std::int32_t kDeviceShare = 1000;

  // One row per item of the plan; the planned ones wait, the others take no part.
  // `changed` is called on the thread that changed something, without a lock held.
  CFleetProgressBoard(const std::vector<FleetItem>& plan, std::function<void()> changed);
  ~CFleetProgressBoard();
  CFleetProgressBoard(const CFleetProgressBoard&) = delete;
  CFleetProgressBoard& operator=(const CFleetProgressBoard&) = delete;

  // The bar of item i, for its update; valid as long as the board.
  IProgressDisplay& BarOf(std::size_t i);
  void Started(std::size_t i);
  // The item's result as the run left it: ok, failed or not attempted.
  void Ended(std::size_t i, FleetResult result);

  std::vector<FleetRowProgress> Rows() const;
  // The share of one row that counts as done in the whole: a running device's bar, an
  // ended one all of it.
  static std::int32_t DoneShare(const FleetRowProgress& row);
  // The share the row's own bar shows: a failed device's bar stays where it stopped,
  // one that never began stays empty.
  static std::int32_t BarShare(const FleetRowProgress& row);
  struct Whole {
    std::int32_t high = 0;  // kDeviceShare for each device that takes part
    std::int32_t pos = 0;
    int ended = 0;
    int taking = 0;
  };
  static Whole WholeOf(const std::vector<FleetRowProgress>& rows);
  // The row's line: the bar's text while it runs, else the state in words.
  static std::string RowText(const FleetRowProgress& row);

 private:
  class CRowBar;
  friend class CRowBar;
  template <typename F>
  void Change(std::size_t i, F change);

  mutable std::mutex mutex_;
  std::vector<FleetRowProgress> rows_;
  std::vector<std::unique_ptr<CRowBar>> bars_;
  std::function<void()> changed_;
};

}  // namespace tavix
