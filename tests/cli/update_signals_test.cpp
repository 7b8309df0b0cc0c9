// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that would end tavix-cli (Ctrl-C, Ctrl-\, a closed terminal, timeout or a
// service stop) while the firmware is written: each one says the program waits for the
// update to end, and the update goes on to its end instead of leaving the device in
// its loader.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"

namespace tavix::testing {
namespace {

// Keeps the cable's answer to the last block of the first section back until released:
// the program then waits inside the burn (for as long as a section may take to burn),
// whatever the speed of the machine. With several cables, the first `cables` of them to
// get there are each held.
class CBurnHold {
 public:
  explicit CBurnHold(std::size_t cables = 1) : wanted_(cables) {}
  std::function<void(const std::string&)> Of(int cable) {
    return [this, cable](const std::string& event) { OnTrace(cable, event); };
  }
  void OnTrace(int cable, const std::string& event) {
    if (event.find("section burnt: ACK") == std::string::npos) return;
    std::unique_lock lock(mutex_);
    if (held_.size() >= wanted_ || held_.count(cable) > 0) return;
    held_.insert(cable);
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }
  bool WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    // A safety net against a hang, not a measure of speed.
    return changed_.wait_for(lock, std::chrono::minutes(2), [&] { return held_.size() >= wanted_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const std::size_t wanted_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<int> held_;
  bool released_ = false;
};

// Lets the cable go on before the rig stops it, however the test ends.
struct CReleaseAtEnd {
  CBurnHold& hold;
  ~CReleaseAtEnd() { hold.Release(); }
};

TEST(CliUpdateSignals, EndingSignalsDuringTheBurnWaitForTheUpdateToEnd) {
  CBurnHold hold;
  CCliRig rig;
  CReleaseAtEnd releaseAtEnd{hold};
  sim::CableConfig heron;
  heron.kind = 2;
  heron.version = 0x105;
  sim::CSimCable& cable = rig.AddCable(heron, 3, hold.Of(0));
  rig.WriteSettings();

  CCliProcess update;
  ASSERT_TRUE(update.Start(rig.Args({"--json", "update", "--port", "COM3"})));
  ASSERT_TRUE(hold.WaitUntilHeld()) << "the burn never reached the end of a section";
  const std::string waiting =
      "tavix-cli: update: waiting for the update to end; stopping now would leave the device in its loader\n";
  int sent = 0;
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signalNumber));
    ASSERT_TRUE(update.Signal(signalNumber));
    ASSERT_TRUE(update.WaitForStderr(waiting, std::chrono::seconds(120), ++sent)) << "still running? " << sent;
  }
  hold.Release();
  CliResult r = update.Finish();

  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> outcome = ParseJson(r.out);
  ASSERT_TRUE(outcome.has_value()) << r.out;
  EXPECT_EQ(outcome->at("result"), "ok");
  EXPECT_EQ(outcome->at("to"), "1.10");
  EXPECT_EQ(r.err.find("tavix-cli: update: update of"), std::string::npos) << "no failure line: " << r.err;
  EXPECT_TRUE(cable.FirmwareWhole());
  EXPECT_EQ(cable.FirmwareVersion(), 0x110u);

  CliResult identify = RunCli(rig.Args({"--json", "identify", "--port", "COM3"}));
  ASSERT_EQ(identify.exitCode, 0) << identify.err;
  std::optional<Json> device = ParseJson(identify.out);
  ASSERT_TRUE(device.has_value()) << identify.out;
  EXPECT_EQ(device->at("version"), "1.10");
}

// update --all: the first of these signals stops the run. The device being written is
// brought to its end, no other begins, the summary names the devices not attempted and
// the exit code says the run was interrupted. Each case runs one search and one update
// (some seconds each).
TEST(CliUpdateSignals, ASignalStopsUpdateAllAfterTheDeviceBeingWritten) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signalNumber));
    CBurnHold hold;
    CCliRig rig;
    CReleaseAtEnd releaseAtEnd{hold};
    // One job: whichever cable is written first is held; the other one must never be.
    sim::CSimCable& first = rig.AddCable(sim::CableOf(2, 0x105), 3, hold.Of(0));
    sim::CSimCable& second = rig.AddCable(sim::CableOf(2, 0x105), 4, hold.Of(1));
    rig.WriteSettings();

    CCliProcess update;
    ASSERT_TRUE(update.Start(rig.Args({"--json", "update", "--all", "--serial", "--yes", "--jobs", "1"})));
    ASSERT_TRUE(hold.WaitUntilHeld()) << "the burn never reached the end of a section";
    ASSERT_TRUE(update.Signal(signalNumber));
    ASSERT_TRUE(update.WaitForStderr("tavix-cli: update: the update that runs is brought to its end and no other "
                                     "begins; stopping now would leave the device in its loader\n"));
    hold.Release();
    CliResult r = update.Finish();

    EXPECT_EQ(r.exitCode, 4) << r.err;
    std::optional<Json> doc = ParseJson(r.out);
    ASSERT_TRUE(doc.has_value()) << r.out;
    ASSERT_TRUE(doc->is_array());
    ASSERT_EQ(doc->size(), 2u) << r.out;
    std::map<std::string, std::string> results;
    for (const Json& line : *doc) results[line.value("path", "")] = line.value("result", "");
    const bool firstWritten = first.FirmwareVersion() == 0x110u;
    sim::CSimCable& written = firstWritten ? first : second;
    sim::CSimCable& left = firstWritten ? second : first;
    EXPECT_EQ(written.FirmwareVersion(), 0x110u);
    EXPECT_TRUE(written.FirmwareWhole());
    EXPECT_EQ(left.FirmwareVersion(), 0x105u) << "no second update began";
    EXPECT_EQ(left.Stats().restarts, 0);
    EXPECT_EQ(results[written.DevicePath()], "ok");
    EXPECT_EQ(results[left.DevicePath()], "not-attempted");
    const std::string leftPort = firstWritten ? "COM4" : "COM3";
    EXPECT_NE(r.err.find("tavix-cli: update: Heron or Ibis on " + leftPort + " (" + left.DevicePath() +
                         ") not attempted: the update of all devices was interrupted\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.LastErrLine(), "tavix-cli: update: update of all devices interrupted; 1 device not attempted");
  }
}

// Two of three cables being written side by side when the signal comes: both are
// brought to their end, the third never begins.
TEST(CliUpdateSignals, ASignalDuringAParallelRunEndsEveryRunningDeviceAndStartsNoOther) {
  CBurnHold hold(2);
  CCliRig rig;
  CReleaseAtEnd releaseAtEnd{hold};
  std::vector<sim::CSimCable*> cables;
  for (int i = 0; i < 3; ++i) cables.push_back(&rig.AddCable(sim::CableOf(2, 0x105), 3 + i, hold.Of(i)));
  rig.WriteSettings();

  CCliProcess update;
  ASSERT_TRUE(update.Start(rig.Args({"--json", "update", "--all", "--serial", "--yes", "--jobs", "2"})));
  ASSERT_TRUE(hold.WaitUntilHeld()) << "two burns never reached the end of a section";
  ASSERT_TRUE(update.Signal(SIGTERM));
  ASSERT_TRUE(update.WaitForStderr("tavix-cli: update: the update that runs is brought to its end and no other "
                                   "begins; stopping now would leave the device in its loader\n"));
  hold.Release();
  CliResult r = update.Finish();

  EXPECT_EQ(r.exitCode, 4) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  ASSERT_EQ(doc->size(), 3u) << r.out;
  std::map<std::string, std::string> results;
  for (const Json& line : *doc) results[line.value("path", "")] = line.value("result", "");
  int written = 0;
  for (const sim::CSimCable* cable : cables) {
    SCOPED_TRACE(cable->DevicePath());
    if (cable->FirmwareVersion() == 0x110u) {
      ++written;
      EXPECT_TRUE(cable->FirmwareWhole());
      EXPECT_EQ(results[cable->DevicePath()], "ok");
      continue;
    }
    EXPECT_EQ(cable->Stats().restarts, 0) << "no third update began";
    EXPECT_EQ(cable->Stats().loaderFrames, 0);
    EXPECT_EQ(results[cable->DevicePath()], "not-attempted");
  }
  EXPECT_EQ(written, 2);
  EXPECT_EQ(r.LastErrLine(), "tavix-cli: update: update of all devices interrupted; 1 device not attempted");
}

// A pager that quits after the first lines closes the pipe the result goes to: the
// device is updated all the same, and that is what the exit code says.
TEST(CliUpdateSignals, AClosedOutputPipeAfterTheBurnIsNoFailure) {
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();
  CCliProcess update;
  ASSERT_TRUE(update.Start(rig.Args({"update", "--port", "COM3"})));
  update.CloseStdout();
  CliResult r = update.Finish();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(cable.FirmwareVersion(), 0x110u);
  EXPECT_TRUE(cable.FirmwareWhole());
}

}  // namespace
}  // namespace tavix::testing
