// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One update run, as the window's Update and Update all and the terminal's update and
// update --all run it: the queue of planned devices, the job that updates them one after
// the other, each device's busy flag, its time and its history line. The owner hears
// when a device starts, when it is done and when all are done; it can stop the run, after
// which the device being written is brought to its end and no other starts.
//
// The run is driven from one thread, the owner's: a device starts there (Start, Next),
// and its update runs on a job thread (or, with RunHere, on the owner's thread itself).
// Every event but `jobEnded` comes on the owner's thread, so the owner reads what a
// device did without taking any lock.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "cable/update_mode.h"
#include "session/fleet_update.h"

namespace tavix {

class IProgressDisplay;

class CUpdateRun {
 public:
  struct Events {
    // Before the first byte goes to the device; the device is busy already. i counts
    // from 1 of the n planned.
    std::function<void(FleetItem& item, std::size_t i, std::size_t n)> deviceStarted;
    // With the device's result, time and history problem filled in.
    std::function<void(FleetItem& item)> deviceFinished;
    // Once, when no further device starts: the plan with every result.
    std::function<void(std::vector<FleetItem>& items)> allDone;
    // On the job thread when its update is over: the owner calls Next on its own thread.
    std::function<void()> jobEnded;
  };

  // The bar shows "device i of n: " before its labels where `numbered`.
  CUpdateRun(std::vector<FleetItem> plan, UpdateMode mode, IProgressDisplay& bar, bool numbered, Events events);
  // Waits for the update that runs: a burn is never cut short.
  ~CUpdateRun();
  CUpdateRun(const CUpdateRun&) = delete;
  CUpdateRun& operator=(const CUpdateRun&) = delete;

  // Works through the whole plan on the calling thread.
  void RunHere();
  // Starts the first device on a job thread and returns; allDone comes at once when
  // nothing is planned.
  void Start();
  // After jobEnded: finishes the device whose job ended, then starts the next one or
  // reports all done.
  void Next();
  // No device starts after this; safe from any thread and from a signal handler.
  void Stop() { stopAsked_.store(true); }
  bool StopAsked() const { return stopAsked_.load(); }
  // True from Start (or RunHere) until allDone was reported.
  bool Running() const { return running_; }
  const std::vector<FleetItem>& Items() const { return plan_; }
  UpdateMode Mode() const { return mode_; }

 private:
  // The next planned device, or null when none is left or a stop was asked for; then
  // the devices left are marked not attempted.
  FleetItem* TakeNext();
  void BeginItem(FleetItem& item);
  void RunItem(FleetItem& item);
  void EndItem(FleetItem& item);
  void Done();

  std::vector<FleetItem> plan_;
  const UpdateMode mode_;
  std::unique_ptr<CFleetProgress> progress_;
  IProgressDisplay& bar_;
  Events events_;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t started_ = 0;
  FleetItem* current_ = nullptr;
  bool running_ = false;
  std::thread job_;
  std::atomic<bool> stopAsked_{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "Stop is called from signal handlers");
};

}  // namespace tavix
