// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One update run, as the window's Update and Update all and the terminal's update and
// update --all run it: the plan of devices, the jobs that update them side by side as
// far as the fleet's rule allows (fleet_jobs.h: never two on one channel, at most `jobs`
// at once), each device's busy flag, bar, time, history line and journal entry. A device
// that fails neither stops nor slows the others. The owner hears when a device starts,
// when it is done and when all are done; it can stop the run, after which every device
// being written is brought to its end and no other starts.
//
// The owner's thread is the thread that calls Start and Next, or RunHere. Every event
// but `jobEnded` comes on that thread, and the plan (Items) changes only there, so the
// owner reads what a device did without taking any lock. A device's update itself runs
// on a job thread of its own and talks only to its device and its bar: the bar must
// take its calls from that thread. The FleetItem an event hands over is valid for the
// call; a later Add may move it.
//
// The plan can stay open: devices are added while the run goes on (the terminal's
// update --all adds each as soon as its probe has found it outdated), and all are done
// only once the plan was closed and the last device has ended.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cable/update_mode.h"
#include "session/fleet_jobs.h"
#include "session/fleet_update.h"

namespace tavix {

class IProgressDisplay;

class CUpdateRun {
 public:
  struct Events {
    // Before the first byte goes to the device; the device is busy already. i counts the
    // devices started, from 1; n is how many are planned, 0 while the plan is open.
    std::function<void(FleetItem& item, std::size_t i, std::size_t n)> deviceStarted;
    // With the device's result, time and history problem filled in; its bar is no longer
    // used.
    std::function<void(FleetItem& item)> deviceFinished;
    // Once, when no device runs and none will start: the plan with every result. The
    // owner may destroy the run from here.
    std::function<void(std::vector<FleetItem>& items)> allDone;
    // On another thread when there is something for the owner to do (a device's update
    // ended, a device was added, the plan was closed): the owner then calls Next on its
    // own thread. Only a run driven by Start and Next needs it.
    std::function<void()> jobEnded;
  };

  struct Options {
    // At most this many devices are written at once; 0: as many as there are channels.
    std::size_t jobs = 1;
    // The bar of one device, asked on the owner's thread before it starts; it must stay
    // valid until deviceFinished was reported for that device. Unset: every device uses
    // the run's one bar, which takes one device at a time only (jobs = 1).
    std::function<IProgressDisplay&(const FleetItem& item)> barOf;
    // Each bar's labels begin with "device i of n: " (a closed plan only).
    bool numbered = false;
    // Devices are still to come through Add; ClosePlan ends that.
    bool open = false;
  };

  // One bar, one device at a time.
  CUpdateRun(std::vector<FleetItem> plan, UpdateMode mode, IProgressDisplay& bar, bool numbered, Events events);
  CUpdateRun(std::vector<FleetItem> plan, UpdateMode mode, Options options, Events events);
  // Waits for every update that runs: a burn is never cut short.
  ~CUpdateRun();
  CUpdateRun(const CUpdateRun&) = delete;
  CUpdateRun& operator=(const CUpdateRun&) = delete;

  // Works through the whole plan and returns once all are done; the calling thread is
  // the owner's and waits while the devices' jobs run.
  void RunHere();
  // Starts what may start and returns; allDone comes at once when nothing is planned and
  // the plan is closed.
  void Start();
  // After jobEnded: finishes the devices whose jobs ended, then starts what may start
  // or reports all done.
  void Next();
  // A device more for an open plan (planned, or skipped with its reason); safe from any
  // thread. After a stop, a planned one is marked not attempted; after ClosePlan it is
  // left out.
  void Add(FleetItem item);
  // No device will be added; safe from any thread.
  void ClosePlan();
  // No device starts after this; safe from any thread and from a signal handler.
  void Stop() { stopAsked_.store(true); }
  bool StopAsked() const { return stopAsked_.load(); }
  // True from Start (or RunHere) until allDone was reported.
  bool Running() const { return running_; }
  // The plan so far, on the owner's thread.
  const std::vector<FleetItem>& Items() const { return plan_; }
  UpdateMode Mode() const { return mode_; }

 private:
  struct SJob {
    std::size_t index = 0;
    // The job thread's own copy of the plan's item; it goes back into the plan on the
    // owner's thread once the update is over.
    FleetItem work;
    std::unique_ptr<CFleetProgress> numbered;
    IProgressDisplay* bar = nullptr;
    std::thread thread;
    bool ended = false;  // under mutex_
  };

  // Takes in what was added and the jobs that ended, starts what may start; true when
  // allDone was reported (the run may be gone then).
  bool Pump();
  void TakeAdded();
  void Plan(std::size_t index);
  static void NotAttempted(FleetItem& item);
  void StartJob(std::size_t index);
  void EndJob(std::list<SJob>::iterator job);
  // With mutex_ held: something for the owner to take in.
  bool HasWork() const;
  void Wake();

  std::vector<FleetItem> plan_;
  const UpdateMode mode_;
  Options options_;
  Events events_;
  CFleetJobs rule_;
  std::list<SJob> jobs_;
  std::size_t planned_ = 0;
  std::size_t started_ = 0;
  bool running_ = false;
  bool closed_ = true;

  // What other threads hand to the owner.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FleetItem> added_;
  bool closeAsked_ = false;
  bool anyEnded_ = false;

  std::atomic<bool> stopAsked_{false};
  static_assert(std::atomic<bool>::is_always_lock_free, "Stop is called from signal handlers");
};

}  // namespace tavix
