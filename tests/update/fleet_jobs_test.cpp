// SPDX-License-Identifier: GPL-3.0-or-later
// Devices of a fleet updated side by side through the real serial channel against
// simulated cables: separate ports at the same time, a failure that stops no other,
// a history line for each, and one port under two COM numbers never used twice at once.
// The pauses are skipped; the updates still take a few seconds each (the failing
// cable's read time-outs, the burn's exchanges), so each test runs for under ten.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "cable/device_list.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_folder.h"
#include "session/fleet_jobs.h"
#include "session/update_run.h"
#include "session/update_history.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_dir.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kOldVersion = 0x105;
constexpr std::uint32_t kNewVersion = 0x123;

sim::CableConfig Cable(int kind) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = kOldVersion;
  config.sectionBurnTime = std::chrono::milliseconds(20);
  // The cable runs the file's boot loader already, so only the main image is burnt.
  sim::BootIdentity identity = sim::DefaultBootIdentity(kind);
  std::copy(fwgen::kDefaultBootIdentity.begin(), fwgen::kDefaultBootIdentity.end(), identity.begin() + 8);
  config.bootIdentity = identity;
  return config;
}

// When each device's update ran, by plan index.
struct SSpans {
  std::mutex mutex;
  std::map<std::size_t, std::pair<Clock::time_point, Clock::time_point>> spans;
  void Start(std::size_t i) {
    std::lock_guard lock(mutex);
    spans[i].first = Clock::now();
  }
  void End(std::size_t i) {
    std::lock_guard lock(mutex);
    spans[i].second = Clock::now();
  }
};

class FleetJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    TheApp().ResetForTests();
    fwgen::SFolderOptions options;
    options.outDir = dir_.File("BS");
    for (int kind : {2, 3, 4}) options.kinds.push_back({kind, kNewVersion});
    std::string error;
    ASSERT_TRUE(fwgen::WriteFirmwareFolder(options, &error)) << error;
    SetFirmwareDirectory(options.outDir);
    SetUpdateHistoryPath(dir_.File("history.jsonl"));
  }
  void TearDown() override {
    for (auto& cable : cables_) cable->Stop();
    SetUpdateHistoryPath({});
    SetFirmwareDirectory("");
    TheApp().ResetForTests();
  }

  sim::CSimCable& StartCable(const sim::CableConfig& config) {
    cables_.push_back(std::make_unique<sim::CSimCable>(config));
    std::string error;
    EXPECT_TRUE(cables_.back()->Start(&error)) << error;
    return *cables_.back();
  }

  // Lists the device on each COM index as a search does; the prescribed pauses are
  // skipped, the exchanges are not.
  void ListPorts(const std::map<int, std::string>& ports) {
    TheApp().SetSerialPorts(CSerialPortTable(ports, {}));
    for (const auto& [comIndex, path] : ports) {
      CPortInfo port;
      port.portKind = kPortCom;
      port.comIndex = comIndex;
      CDevice prober;
      prober.Record().port = port;
      ASSERT_EQ(prober.Identify(list_), 1) << path;
    }
    for (std::size_t row = 0; row < list_.Count(); ++row) list_.DeviceAt(row)->Link().SetPauseFunction([](int) {});
  }

  // Every device of the plan through one update run with no bound on the jobs; the
  // events come on this thread.
  void Run(std::vector<FleetItem>& plan, SSpans& spans, std::function<void(std::size_t)> finished = {}) {
    std::map<const CDevice*, std::size_t> indexOf;
    for (std::size_t i = 0; i < plan.size(); ++i) indexOf[plan[i].device] = i;
    std::vector<std::unique_ptr<testing::CProgressRecorder>> bars;
    for (std::size_t i = 0; i < plan.size(); ++i) bars.push_back(std::make_unique<testing::CProgressRecorder>());
    CUpdateRun::Options options;
    options.jobs = 0;
    options.barOf = [&](const FleetItem& item) -> IProgressDisplay& { return *bars[indexOf.at(item.device)]; };
    CUpdateRun::Events events;
    events.deviceStarted = [&](FleetItem& item, std::size_t, std::size_t) { spans.Start(indexOf.at(item.device)); };
    events.deviceFinished = [&](FleetItem& item) {
      spans.End(indexOf.at(item.device));
      if (finished) finished(indexOf.at(item.device));
    };
    events.allDone = [&plan](std::vector<FleetItem>& items) { plan = items; };
    CUpdateRun run(plan, kUpdatePlain, std::move(options), std::move(events));
    run.RunHere();
  }

  std::size_t HistoryLines() const {
    std::ifstream in(dir_.File("history.jsonl"));
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.empty() ? 0 : 1;
    return n;
  }

  testing::CTempDir dir_;
  std::vector<std::unique_ptr<sim::CSimCable>> cables_;
  CDeviceListModel list_{NewFirmwareCatalogue()};
};

TEST_F(FleetJobs, FourCablesRunAtOnceAndOneFailingStopsNoOther) {
  sim::CableConfig failing = Cable(3);
  failing.faults.powerLossAtBlock = 30;
  std::map<int, std::string> ports;
  std::map<std::string, sim::CSimCable*> cableOfPath;
  int comIndex = 2;
  for (const sim::CableConfig& config : {Cable(2), failing, Cable(4), Cable(2)}) {
    sim::CSimCable& cable = StartCable(config);
    ports[comIndex++] = cable.DevicePath();
    cableOfPath[cable.DevicePath()] = &cable;
  }
  sim::CSimCable* failingCable = cables_[1].get();
  ListPorts(ports);
  std::vector<FleetItem> plan = PlanFleetUpdate(list_, kUpdatePlain);
  ASSERT_EQ(FleetUpdateCount(plan), 4u);

  // When the first device ends, every cable must already have taken loader frames:
  // their exchanges overlap in time.
  std::mutex firstMutex;
  bool firstSeen = false;
  int busyAtFirstEnd = 0;
  SSpans spans;
  Run(plan, spans, [&](std::size_t) {
    std::lock_guard lock(firstMutex);
    if (firstSeen) return;
    firstSeen = true;
    for (const auto& cable : cables_) busyAtFirstEnd += cable->Stats().loaderFrames > 0 ? 1 : 0;
  });
  EXPECT_EQ(busyAtFirstEnd, 4);
  Clock::time_point lastStart = Clock::time_point::min();
  Clock::time_point firstEnd = Clock::time_point::max();
  for (const auto& [i, span] : spans.spans) {
    lastStart = std::max(lastStart, span.first);
    firstEnd = std::min(firstEnd, span.second);
  }
  EXPECT_EQ(spans.spans.size(), 4u);
  EXPECT_LT(lastStart, firstEnd) << "all four were running at one moment";

  int ok = 0;
  for (const FleetItem& item : plan) {
    const std::string path = TheApp().SerialPorts()->DevicePath(item.device->Record().port.comIndex);
    sim::CSimCable* cable = cableOfPath.at(path);
    if (cable == failingCable) {
      EXPECT_EQ(item.result, FleetResult::kFailed);
      continue;
    }
    EXPECT_EQ(item.result, FleetResult::kOk) << path;
    EXPECT_TRUE(cable->WaitForMode(sim::DeviceModeId::Firmware, std::chrono::seconds(5)));
    EXPECT_EQ(cable->FirmwareVersion(), kNewVersion) << path;
    ok += item.result == FleetResult::kOk ? 1 : 0;
  }
  EXPECT_EQ(ok, 3);
  EXPECT_EQ(HistoryLines(), 4u);
}

TEST_F(FleetJobs, TwoComNumbersOfOnePortAreNeverUpdatedAtOnce) {
  sim::CSimCable& cable = StartCable(Cable(2));
  // The second number reaches the same node through a link, as udev's names do.
  const std::string link = dir_.File("ttyCable");
  std::filesystem::create_symlink(cable.DevicePath(), link);
  ListPorts({{0, cable.DevicePath()}, {1, link}});
  std::vector<FleetItem> plan = PlanFleetUpdate(list_, kUpdatePlain);
  ASSERT_EQ(FleetUpdateCount(plan), 2u);
  EXPECT_EQ(FleetChannelKey(*plan[0].device), FleetChannelKey(*plan[1].device));

  SSpans spans;
  Run(plan, spans);
  ASSERT_EQ(spans.spans.size(), 2u) << "both were attempted";
  const auto& a = spans.spans.at(0);
  const auto& b = spans.spans.at(1);
  EXPECT_TRUE(a.second <= b.first || b.second <= a.first) << "the two updates overlapped";
  // The first takes the cable to the new version; the second then finds nothing to
  // refuse and runs its update on the same cable after it.
  EXPECT_EQ(plan[0].result, FleetResult::kOk);
  EXPECT_EQ(plan[1].result, FleetResult::kOk);
  EXPECT_EQ(HistoryLines(), 2u);
}

// Four cables on their own ports, at most two at once: the bound holds whether the plan
// is whole from the start or comes device by device from another thread while the run
// goes on, and a stop lets the two being written end while the others never start.
TEST_F(FleetJobs, TheBoundHoldsAndAStopEndsTheRunningOnesAndStartsNoOther) {
  struct SCase {
    const char* what;
    bool addedWhileRunning;
    bool stopAtSecondStart;
    int ok;
    int notAttempted;
  };
  for (const SCase& c : {SCase{"the plan comes device by device", true, false, 4, 0},
                         SCase{"a stop once two run", false, true, 2, 2}}) {
    SCOPED_TRACE(c.what);
    for (auto& cable : cables_) cable->Stop();
    cables_.clear();
    list_.DeleteAllRows();
    std::map<int, std::string> ports;
    for (int comIndex = 2; comIndex < 6; ++comIndex) ports[comIndex] = StartCable(Cable(2)).DevicePath();
    ListPorts(ports);
    std::vector<FleetItem> plan = PlanFleetUpdate(list_, kUpdatePlain);
    ASSERT_EQ(FleetUpdateCount(plan), 4u);

    testing::CProgressRecorder bars[4];
    std::map<const CDevice*, std::size_t> indexOf;
    for (std::size_t i = 0; i < plan.size(); ++i) indexOf[plan[i].device] = i;
    CUpdateRun::Options options;
    options.jobs = 2;
    options.open = c.addedWhileRunning;
    options.barOf = [&](const FleetItem& item) -> IProgressDisplay& { return bars[indexOf.at(item.device)]; };
    int running = 0;
    int mostRunning = 0;
    std::size_t lastN = 99;
    CUpdateRun* runOf = nullptr;
    CUpdateRun::Events events;
    events.deviceStarted = [&](FleetItem& item, std::size_t i, std::size_t n) {
      EXPECT_TRUE(item.device->IsBusy());
      mostRunning = std::max(mostRunning, ++running);
      lastN = n;
      if (c.stopAtSecondStart && i == 2) runOf->Stop();
    };
    events.deviceFinished = [&](FleetItem&) { --running; };
    std::vector<FleetItem> done;
    events.allDone = [&](std::vector<FleetItem>& items) { done = items; };
    CUpdateRun run(c.addedWhileRunning ? std::vector<FleetItem>{} : plan, kUpdatePlain, std::move(options),
                   std::move(events));
    runOf = &run;
    std::thread adder;
    if (c.addedWhileRunning) {
      adder = std::thread([&run, plan] {
        for (const FleetItem& item : plan) run.Add(item);
        run.ClosePlan();
      });
    }
    run.RunHere();
    if (adder.joinable()) adder.join();

    EXPECT_EQ(mostRunning, 2);
    EXPECT_EQ(running, 0);
    ASSERT_EQ(done.size(), 4u);
    int ok = 0;
    int notAttempted = 0;
    int cablesWritten = 0;
    for (const FleetItem& item : done) {
      ok += item.result == FleetResult::kOk ? 1 : 0;
      notAttempted += item.result == FleetResult::kNotAttempted ? 1 : 0;
      // A caller that reads only the outcome (the terminal's single update) must not
      // take a device the stop kept back for one that was updated.
      if (item.result == FleetResult::kNotAttempted) {
        EXPECT_FALSE(item.outcome.Succeeded());
      }
      EXPECT_FALSE(item.device->IsBusy());
    }
    for (const auto& cable : cables_) cablesWritten += cable->Stats().loaderFrames > 0 ? 1 : 0;
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(notAttempted, c.notAttempted);
    EXPECT_EQ(cablesWritten, c.ok) << "a device not attempted saw no loader frame";
    if (!c.addedWhileRunning) {
      EXPECT_EQ(lastN, 4u);
    }
  }
}

TEST_F(FleetJobs, ChannelKeysKeepSeparatePortsApartAndShareWhatIsShared) {
  struct SCase {
    const char* what;
    CPortInfo a;
    CPortInfo b;
    bool same;
  };
  TheApp().SetSerialPorts(CSerialPortTable({{0, "/dev/ttyS0"}, {1, "/dev/ttyS1"}, {2, "/dev/ttyS0"}}, {}));
  auto com = [](int i) {
    CPortInfo p;
    p.portKind = kPortCom;
    p.comIndex = i;
    return p;
  };
  auto lan = [](std::uint8_t host) {
    CPortInfo p;
    p.portKind = kPortLan;
    p.ipAddress = {198, 18, 0, host};
    return p;
  };
  CPortInfo usb;
  usb.portKind = kPortUsb;
  for (const SCase& c : {SCase{"two ports", com(0), com(1), false}, SCase{"one port, two numbers", com(0), com(2), true},
                         SCase{"serial and USB", com(0), usb, false},
                         SCase{"two LAN adapters", lan(2), lan(3), false},
                         SCase{"one LAN adapter listed twice", lan(2), lan(2), true}}) {
    CDevice a;
    a.Record().port = c.a;
    CDevice b;
    b.Record().port = c.b;
    EXPECT_EQ(FleetChannelKey(a) == FleetChannelKey(b), c.same) << c.what;
  }
}

}  // namespace
}  // namespace tavix
