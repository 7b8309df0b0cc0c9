// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli update --all writing cables on separate ports side by side, against
// simulated cables on pseudo-terminals. What ran when is read from the simulators'
// traces, gathered into one order: which cable was in a loader while which other one
// was, whatever the speed of the machine. Each update takes about six seconds of the
// program's prescribed pauses, which the terminal program cannot skip; the cases that
// write one device after the other take twice that.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/cli/terminal_screen.h"
#include "tests/support/temp_dir.h"

namespace tavix::testing {
namespace {

// The trace lines of every cable, in the one order they came in.
class CTraceLog {
 public:
  struct SEvent {
    int cable;
    std::string text;
  };
  // A loader session of a cable: from the first mode after its firmware to the firmware
  // running again (or the end of the log); indexes into the log.
  struct SSession {
    int cable;
    std::size_t begin;
    std::size_t end;
  };

  std::function<void(const std::string&)> Of(int cable) {
    return [this, cable](const std::string& text) { Add(cable, text); };
  }
  // Of(cable), but its first loader answer waits until every one of `cables` has given
  // one: the cable is still in its loader once all of them are in theirs, or (were
  // they written one after the other) it is held until the safety net gives up.
  std::function<void(const std::string&)> HeldUntilAllInLoaders(int cable, int cables) {
    return [this, cable, cables](const std::string& text) {
      if (IsLoaderAnswer(text)) {
        std::unique_lock lock(mutex_);
        if (!heldOnce_) {
          heldOnce_ = true;
          loaderAnswers_.insert(cable);
          // A safety net against a hang, not a measure of speed.
          changed_.wait_for(lock, std::chrono::seconds(30), [&] {
            return loaderAnswers_.size() == static_cast<std::size_t>(cables);
          });
        }
      }
      Add(cable, text);
    };
  }

  std::vector<SSession> Sessions() const {
    std::lock_guard lock(mutex_);
    std::vector<SSession> sessions;
    std::map<int, std::size_t> open;
    for (std::size_t i = 0; i < events_.size(); ++i) {
      const SEvent& event = events_[i];
      if (event.text.rfind("now running: ", 0) != 0) continue;
      const bool firmware = event.text == "now running: firmware";
      const auto running = open.find(event.cable);
      if (firmware && running != open.end()) {
        sessions.push_back({event.cable, running->second, i});
        open.erase(running);
      } else if (!firmware && running == open.end()) {
        open[event.cable] = i;
      }
    }
    for (const auto& [cable, begin] : open) sessions.push_back({cable, begin, events_.size()});
    return sessions;
  }

 private:
  static bool IsLoaderAnswer(const std::string& text) {
    return text.size() > 5 && text.compare(text.size() - 5, 5, ": ACK") == 0;
  }
  void Add(int cable, const std::string& text) {
    std::lock_guard lock(mutex_);
    events_.push_back({cable, text});
    if (IsLoaderAnswer(text)) loaderAnswers_.insert(cable);
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SEvent> events_;
  std::set<int> loaderAnswers_;
  bool heldOnce_ = false;
};

std::map<std::string, Json> ByPath(const Json& array) {
  std::map<std::string, Json> byPath;
  for (const Json& item : array) byPath[item.at("path").get<std::string>()] = item;
  return byPath;
}

std::size_t HistoryLineCount(const std::string& stateHome) {
  std::istringstream in(ReadWholeFile(stateHome + "/tavix/history.jsonl"));
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.empty() ? 0 : 1;
  return n;
}

TEST(CliFleetParallel, FourCablesAreWrittenAtOnceAndTheOneThatFailsStopsNoOther) {
  CCliRig rig;
  CTraceLog log;
  // Kind 3 from 1.00 fails mid-burn; the rig's folder has 1.10 for kind 2, 1.05 for
  // kind 3 and 1.20 for kind 4.
  sim::CableConfig failing = sim::CableOf(3, 0x100);
  failing.faults.powerLossAtBlock = 30;
  const std::vector<sim::CableConfig> configs = {sim::CableOf(2, 0x105), failing, sim::CableOf(4, 0x105),
                                                 sim::CableOf(2, 0x100)};
  const unsigned newVersion[] = {0x110, 0x105, 0x120, 0x110};
  std::vector<sim::CSimCable*> cables;
  for (int i = 0; i < 4; ++i) {
    sim::CableConfig config = configs[static_cast<std::size_t>(i)];
    config.sectionBurnTime = std::chrono::milliseconds(20);
    cables.push_back(&rig.AddCable(config, 3 + i,
                                   i == 1 ? log.HeldUntilAllInLoaders(i, 4) : log.Of(i)));
  }
  rig.WriteSettings();
  CTempDir state;

  CliResult r = RunCliWith({{"XDG_STATE_HOME", state.Path()}},
                           rig.Args({"--json", "update", "--all", "--serial", "--yes"}));
  EXPECT_EQ(r.exitCode, 1) << r.err;

  // All four were in their loaders at one moment: every session began before any ended.
  const std::vector<CTraceLog::SSession> sessions = log.Sessions();
  std::set<int> inLoader;
  std::size_t lastBegin = 0;
  std::size_t firstEnd = SIZE_MAX;
  for (const CTraceLog::SSession& session : sessions) {
    inLoader.insert(session.cable);
    lastBegin = std::max(lastBegin, session.begin);
    firstEnd = std::min(firstEnd, session.end);
  }
  EXPECT_EQ(inLoader.size(), 4u);
  EXPECT_LT(lastBegin, firstEnd) << "the four updates did not overlap";

  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  ASSERT_EQ(doc->size(), 4u) << r.out;
  std::map<std::string, Json> byPath = ByPath(*doc);
  for (std::size_t i = 0; i < cables.size(); ++i) {
    SCOPED_TRACE(cables[i]->DevicePath());
    const Json& row = byPath[cables[i]->DevicePath()];
    EXPECT_EQ(row.value("kind", 0), configs[i].kind);
    EXPECT_GT(row.value("seconds", 0.0), 0.0);
    if (i == 1) {
      EXPECT_EQ(row.value("result", ""), "failed");
      EXPECT_EQ(row.value("from", ""), "1.00");
      EXPECT_EQ(row.value("to", ""), "1.05");
      EXPECT_NE(cables[i]->FirmwareVersion(), newVersion[i]);
      EXPECT_NE(r.err.find("tavix-cli: update: update of Osprey on COM4 (" + cables[i]->DevicePath() + ") failed"),
                std::string::npos)
          << r.err;
      continue;
    }
    EXPECT_EQ(row.value("result", ""), "ok");
    EXPECT_EQ(cables[i]->FirmwareVersion(), newVersion[i]);
    EXPECT_TRUE(cables[i]->FirmwareWhole());
  }
  // Without a terminal: a line as each device starts and as each one ends.
  EXPECT_NE(r.err.find("tavix-cli: update: Heron or Ibis on COM3 (" + cables[0]->DevicePath() +
                       "): update 1.05 -> 1.10 starts\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("tavix-cli: update: Heron or Ibis on COM6 (" + cables[3]->DevicePath() +
                       "): updated to 1.10 in "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("3 of 4 devices updated, 1 failed, 0 skipped"), std::string::npos) << r.err;
  EXPECT_EQ(HistoryLineCount(state.Path()), 4u);
}

// Never two loader sessions at once, whether the bound says so or two COM numbers lead
// to one port. (A search may list that port once or under both numbers, as its two
// probes meet on the port or not; either way each row is one whole update in turn.)
TEST(CliFleetParallel, OneChannelOrOneJobWritesOneDeviceAtATime) {
  struct SCase {
    const char* what;
    int cables;
    bool secondNumberForTheFirst;  // COM4 is a link to COM3's cable
    std::vector<std::string> options;
    std::size_t fewestRows;
  };
  for (const SCase& c : {SCase{"--jobs 1 with two cables", 2, false, {"--jobs", "1"}, 2},
                         SCase{"two COM numbers of one port", 1, true, {}, 1}}) {
    SCOPED_TRACE(c.what);
    CCliRig rig;
    CTraceLog log;
    std::vector<sim::CSimCable*> cables;
    for (int i = 0; i < c.cables; ++i) {
      sim::CableConfig config = sim::CableOf(2, 0x105);
      config.sectionBurnTime = std::chrono::milliseconds(20);
      cables.push_back(&rig.AddCable(config, 3 + 2 * i, log.Of(i)));
    }
    if (c.secondNumberForTheFirst) {
      const std::string link = rig.Dir().File("ttyCable");
      std::filesystem::create_symlink(cables[0]->DevicePath(), link);
      rig.MapPort(4, link);
    }
    rig.WriteSettings();
    CTempDir state;
    std::vector<std::string> args = {"--json", "update", "--all", "--serial", "--yes"};
    args.insert(args.end(), c.options.begin(), c.options.end());

    CliResult r = RunCliWith({{"XDG_STATE_HOME", state.Path()}}, rig.Args(args));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::optional<Json> doc = ParseJson(r.out);
    ASSERT_TRUE(doc.has_value()) << r.out;
    const std::size_t rows = doc->size();
    EXPECT_GE(rows, c.fewestRows) << r.out << r.err;
    for (const Json& row : *doc) EXPECT_EQ(row.value("result", ""), "ok") << row;
    for (const sim::CSimCable* cable : cables) EXPECT_EQ(cable->FirmwareVersion(), 0x110u);
    EXPECT_EQ(HistoryLineCount(state.Path()), rows);

    std::vector<CTraceLog::SSession> sessions = log.Sessions();
    ASSERT_EQ(sessions.size(), rows);
    std::sort(sessions.begin(), sessions.end(),
              [](const CTraceLog::SSession& a, const CTraceLog::SSession& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < sessions.size(); ++i) {
      EXPECT_LT(sessions[i - 1].end, sessions[i].begin) << "update " << i + 1 << " began before update " << i << " ended";
    }
  }
}

// On a terminal: a line per running device with its own bar, redrawn in place, both at
// once while both are written; at the end only the lines of what ended and the summary
// are left, and the result is on stdout as without a terminal.
TEST(CliFleetParallel, OnATerminalEachRunningDeviceHasItsOwnLine) {
  CCliRig rig;
  std::vector<sim::CSimCable*> cables;
  for (int i = 0; i < 2; ++i) {
    sim::CableConfig config = sim::CableOf(2, 0x105);
    config.sectionBurnTime = std::chrono::milliseconds(20);
    cables.push_back(&rig.AddCable(config, 3 + i));
  }
  rig.WriteSettings();
  CTempDir state;
  CCliProcess update;
  update.SetEnvironment("XDG_STATE_HOME", state.Path());
  update.SetStderrTerminal(100);
  ASSERT_TRUE(update.Start(rig.Args({"--json", "update", "--all", "--serial", "--yes"})));
  const CliResult r = update.Finish();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::optional<Json> doc = ParseJson(r.out);
  ASSERT_TRUE(doc.has_value()) << r.out;
  EXPECT_EQ(doc->size(), 2u);

  // Played a line end at a time, the screen once showed both devices' bars together.
  CScreen screen;
  bool bothAtOnce = false;
  std::size_t from = 0;
  while (from < r.err.size()) {
    const std::size_t end = std::min(r.err.find('\n', from), r.err.size() - 1) + 1;
    screen.Play(r.err.substr(from, end - from));
    from = end;
    int bars = 0;
    for (const std::string& line : screen.Lines()) {
      for (const char* head : {"COM3 Heron or Ibis [", "COM4 Heron or Ibis ["}) bars += line.rfind(head, 0) == 0 ? 1 : 0;
    }
    bothAtOnce = bothAtOnce || bars == 2;
  }
  EXPECT_TRUE(bothAtOnce) << r.err;
  const std::vector<std::string> lines = screen.Lines();
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('['), std::string::npos) << "a bar was left behind: " << line;
    EXPECT_LT(line.size(), 100u);
  }
  for (int i = 0; i < 2; ++i) {
    const std::string done = "tavix-cli: update: Heron or Ibis on COM" + std::to_string(3 + i) + " (" +
                             cables[static_cast<std::size_t>(i)]->DevicePath() + "): updated to 1.10 in ";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(done, 0) == 0; }), 1)
        << done;
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "tavix-cli: update: 2 of 2 devices updated, 0 failed, 0 skipped");
}

}  // namespace
}  // namespace tavix::testing
