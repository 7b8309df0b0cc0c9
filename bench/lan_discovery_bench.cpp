// How long a LAN discovery takes with 1, 16 and 64 simulated adapters, beside the
// 1000 ms the protocol prescribes: after the question the program waits until a second
// passes without an answer, so no round can be shorter. Two figures per count: the
// question with its answers alone (what `lan set` runs first), and the whole discovery
// of the search, which also reads each adapter's identity over its stream.
//
// Everything runs in a namespace lab that the benchmark makes with scripts/netns.sh and
// removes again: a PC and one namespace per adapter on a private segment, so nothing
// leaves this machine. Needs root; without it a line says so and the exit code is 0.
// Prints figures; a slow machine never makes it fail.
//
//   bench_lan_discovery [--rounds N]   (default 3)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
constexpr int kAdapterCounts[] = {1, 16, 64};
constexpr int kLabDevices = 64;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct SFigures {
  std::vector<double> ms;
  int fewestFound = -1;
  void Add(double value, int found) {
    ms.push_back(value);
    if (fewestFound < 0 || found < fewestFound) fewestFound = found;
  }
  double Median() const {
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
  double Min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
  double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// The question and its answers alone.
int TimedQuestion(double* ms) {
  std::vector<LanAnswer> answers;
  const Clock::time_point start = Clock::now();
  QueryLanAnswers(&answers);
  *ms = Ms(Clock::now() - start);
  return static_cast<int>(answers.size());
}

// The discovery as the search runs it: every answer becomes a device of the list after
// its identity was read over the stream.
int TimedDiscovery(double* ms) {
  SharedLanAnswers().Clear();
  CDeviceListModel list;
  CDevice prober;
  prober.Record().port = LanCandidatePort();
  const Clock::time_point start = Clock::now();
  prober.Identify(list);
  *ms = Ms(Clock::now() - start);
  return static_cast<int>(list.Count());
}

void PrintRow(const char* what, int adapters, const SFigures& f) {
  std::printf("%-24s %8d %7d %10.0f %10.0f %10.0f %10.0f\n", what, adapters, f.fewestFound, f.Min(), f.Median(),
              f.Max(), f.Median() - lan::kAnswerWaitMs);
  std::fflush(stdout);
}

int Run(int rounds) {
  if (::geteuid() != 0) {
    std::printf("bench_lan_discovery: needs root to make its namespace lab (ip netns); nothing measured\n");
    return 0;
  }
  bench::CNamespaceLab lab("bench_lan_discovery", kLabDevices);
  if (!lab.Ready() || !lab.Enter(lab.Pc())) {
    std::printf("bench_lan_discovery: could not make the namespace lab with %s; nothing measured\n",
                lab.Script().c_str());
    return 0;
  }

  std::printf("LAN discovery, %d rounds each; floor: %d ms of silence after the last answer\n", rounds,
              lan::kAnswerWaitMs);
  std::printf("%-24s %8s %7s %10s %10s %10s %10s\n", "", "adapters", "found", "min ms", "median ms", "max ms",
              "over floor");
  std::vector<std::unique_ptr<sim::CSimLanAdapter>> adapters;
  for (int count : kAdapterCounts) {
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
      const int answered = TimedQuestion(&ms);
      question.Add(ms, answered);
      const int found = TimedDiscovery(&ms);
      discovery.Add(ms, found);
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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_lan_discovery [--rounds N]\n");
      return 2;
    }
  }
  return tavix::Run(rounds);
}
