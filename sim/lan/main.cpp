// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-sim-lan: one simulated LAN adapter in the current network namespace, for tests,
// benchmarks and the demo. Prints one line describing the adapter, then "ready", and
// runs until SIGINT or SIGTERM. Start it only inside a namespace made for it
// (scripts/netns.sh): it answers broadcasts.
#include <cstdio>
#include <string>
#include <vector>

#include "generated/project_version.h"
#include "sim/stop_signals.h"
#include "sim/lan/lan_options.h"
#include "sim/lan/sim_lan_adapter.h"

int main(int argc, char** argv) {
  using namespace tavix::sim;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (tavix::AsksForVersion(args)) return tavix::ShowVersion("tavix-sim-lan");
  const LanCommandLine parsed = ParseLanCommandLine(args);
  if (parsed.help) {
    std::fputs(LanUsageText().c_str(), stdout);
    return 0;
  }
  if (!parsed.ok) {
    std::fprintf(stderr, "tavix-sim-lan: %s\n(tavix-sim-lan --help lists the options)\n", parsed.error.c_str());
    return 2;
  }

  const sigset_t stopSignals = BlockStopSignals();

  CSimLanAdapter adapter(parsed.config);
  if (parsed.trace) {
    adapter.SetTrace([](const std::string& line) { std::fprintf(stderr, "tavix-sim-lan: %s\n", line.c_str()); });
  }
  std::string error;
  if (!adapter.Start(&error)) {
    std::fprintf(stderr, "tavix-sim-lan: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\ntavix-sim-lan ready: stop with SIGINT or SIGTERM\n", adapter.Describe().c_str());
  std::fflush(stdout);
  WaitForStopSignal(stopSignals);
  adapter.Stop();
  return 0;
}
