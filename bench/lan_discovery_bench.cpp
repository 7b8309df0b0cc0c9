// SPDX-License-Identifier: GPL-3.0-or-later
// How long a LAN discovery takes with 1, 16, 64 and 250 simulated adapters, beside the
// 1000 ms the protocol prescribes: after the question the program waits until a second
// passes without an answer, so no round can be shorter. Two figures per count: the
// question with its answers alone (what `lan set` runs first), and the whole discovery
// of the search, which also reads each adapter's identity over its stream. With 250
// adapters the goal is a discovery under 1.2 s that finds every adapter and none twice.
//
// Everything runs in a namespace lab that the benchmark makes with scripts/netns.sh and
// removes again: a PC and one namespace per adapter on a private segment, so nothing
// leaves this machine. Needs root; without it a line says so and the exit code is 0.
// Prints figures; a slow machine never makes it fail.
//
//   bench_lan_discovery [--rounds N] [--adapters A,B,...]   (default 3 rounds; 1,16,64,250)
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/namespace_lab.h"
#include "cable/device_list.h"
#include "core/tavix_app.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "lan/lan_answer.h"
#include "lan/lan_layout.h"
#include "session/program_parts.h"
#include "sim/lan/sim_lan_adapter.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDefaultAdapterCounts[] = {1, 16, 64, 250};
constexpr double kGoalMs = 1200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct SFigures {
  std::vector<double> ms;
  int fewestFound = -1;
  int mostTwice = 0;  // answers or rows of an adapter already counted, in the worst round
  void Add(double value, int found, int twice) {
    ms.push_back(value);
    if (fewestFound < 0 || found < fewestFound) fewestFound = found;
    mostTwice = std::max(mostTwice, twice);
  }
  double Median() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
  double Min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
  double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The question and its answers alone: the distinct adapters that answered, and in
// *twice the answers of an adapter that had answered already.
int TimedQuestion(double* ms, int* twice) {
  std::vector<LanAnswer> answers;
  const Clock::time_point start = Clock::now();
  QueryLanAnswers(&answers);
  *ms = Ms(Clock::now() - start);
  std::set<MacAddress> seen;
  for (const LanAnswer& answer : answers) seen.insert(AnswerHardwareAddress(answer));
  *twice = static_cast<int>(answers.size() - seen.size());
  return static_cast<int>(seen.size());
}

// The discovery as the search runs it: every answer becomes a device of the list after
// its identity was read over the stream.
int TimedDiscovery(double* ms, int* twice) {
  SharedLanAnswers().Clear();
  CDeviceListModel list;
  CDevice prober;
  prober.Record().port = LanCandidatePort();
  const Clock::time_point start = Clock::now();
  prober.Identify(list);
  *ms = Ms(Clock::now() - start);
  std::set<std::array<std::uint8_t, 4>> seen;
  for (std::size_t row = 0; row < list.Count(); ++row) seen.insert(list.DeviceAt(row)->Record().port.ipAddress);
  *twice = static_cast<int>(list.Count() - seen.size());
  return static_cast<int>(seen.size());
}

void PrintRow(const char* what, int adapters, const SFigures& f) {
  std::printf("%-24s %8d %7d %7d %10.0f %10.0f %10.0f %10.0f %s\n", what, adapters, f.fewestFound, f.mostTwice,
              f.Min(), f.Median(), f.Max(), f.Median() - lan::kAnswerWaitMs,
              f.Max() < kGoalMs && f.fewestFound == adapters && f.mostTwice == 0 ? "meets" : "misses");
  std::fflush(stdout);
}

double LoadAverage() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

int Run(int rounds, const std::vector<int>& counts) {
  if (::geteuid() != 0) {
    std::printf("bench_lan_discovery: needs root to make its namespace lab (ip netns); nothing measured\n");
    return 0;
  }
  bench::CNamespaceLab lab("bench_lan_discovery", *std::max_element(counts.begin(), counts.end()));
  if (!lab.Ready() || !lab.Enter(lab.Pc())) {
    std::printf("bench_lan_discovery: could not make the namespace lab with %s; nothing measured\n",
                lab.Script().c_str());
    return 0;
  }

  std::printf("LAN discovery, %d rounds each; floor: %d ms of silence after the last answer; goal: every round "
              "under %.0f ms, every adapter found, none twice; load average %.1f\n",
              rounds, lan::kAnswerWaitMs, kGoalMs, LoadAverage());
  std::printf("%-24s %8s %7s %7s %10s %10s %10s %10s %s\n", "", "adapters", "found", "twice", "min ms", "median ms",
              "max ms", "over floor", "goal");
  std::vector<std::unique_ptr<sim::CSimLanAdapter>> adapters;
  for (int count : counts) {
    // Adapters are added to those already running, each in its own namespace.
    while (static_cast<int>(adapters.size()) < count) {
      const int k = static_cast<int>(adapters.size()) + 1;
      sim::LanAdapterConfig config;
      config.kind = k % 2 == 0 ? 5 : 6;
      config.name = "BENCH" + std::to_string(k);
      auto adapter = std::make_unique<sim::CSimLanAdapter>(config);
      std::string error;
      const bool started = lab.Enter(lab.Device(k)) && adapter->Start(&error);
      if (!lab.Enter(lab.Pc())) {
        std::printf("bench_lan_discovery: cannot return to %s\n", lab.Pc().c_str());
        return 1;
      }
      if (!started) {
        std::printf("bench_lan_discovery: adapter %d did not start: %s\n", k, error.c_str());
        return 1;
      }
      adapters.push_back(std::move(adapter));
    }
    SFigures question;
    SFigures discovery;
    for (int round = 0; round < rounds; ++round) {
      double ms = 0;
      int twice = 0;
      const int answered = TimedQuestion(&ms, &twice);
      question.Add(ms, answered, twice);
      const int found = TimedDiscovery(&ms, &twice);
      discovery.Add(ms, found, twice);
    }
    PrintRow("question and answers", count, question);
    PrintRow("discovery with identity", count, discovery);
  }
  adapters.clear();
  lab.Remove();
  return 0;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  int rounds = 3;
  std::vector<int> counts(std::begin(tavix::kDefaultAdapterCounts), std::end(tavix::kDefaultAdapterCounts));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--adapters" && i + 1 < argc) {
      counts.clear();
      std::stringstream list(argv[++i]);
      std::string item;
      while (std::getline(list, item, ',')) counts.push_back(std::clamp(std::atoi(item.c_str()), 1, 250));
    } else {
      counts.clear();
    }
    if (counts.empty()) {
      std::fprintf(stderr, "usage: bench_lan_discovery [--rounds N] [--adapters A,B,...] (1 to 250 each)\n");
      return 2;
    }
  }
  // Adapters are only ever added, so the counts run from small to large.
  std::sort(counts.begin(), counts.end());
  return tavix::Run(rounds, counts);
}
