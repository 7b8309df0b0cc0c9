// tavix-sim: plays the devices' side of every exchange, for tests, benchmarks and the
// demo. Prints the cables' pseudo-terminals and the settings lines that give them COM
// numbers, then runs until SIGINT or SIGTERM.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/stop_signals.h"
#include "sim/options.h"
#include "sim/simulator.h"

int main(int argc, char** argv) {
  using namespace tavix::sim;
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedCommandLine parsed = ParseCommandLine(args);
  if (parsed.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (!parsed.ok) {
    std::fprintf(stderr, "tavix-sim: %s\n(tavix-sim --help lists the options)\n", parsed.error.c_str());
    return 2;
  }

  const sigset_t stopSignals = BlockStopSignals();

  CSimulator simulator;
  std::string error;
  if (!simulator.Start(parsed.options, &error)) {
    std::fprintf(stderr, "tavix-sim: %s\n", error.c_str());
    return 1;
  }
  // Everything on stdout is a valid settings file: comments, then the section.
  std::string lines = simulator.CableLines();
  for (std::size_t start = 0; start < lines.size();) {
    std::size_t end = lines.find('\n', start);
    std::printf("; %s\n", lines.substr(start, end - start).c_str());
    start = end + 1;
  }
  std::fputs(simulator.SettingsSection().c_str(), stdout);
  std::puts("; tavix-sim ready: stop with SIGINT or SIGTERM");
  std::fflush(stdout);

  WaitForStopSignal(stopSignals);
  simulator.Stop();
  return 0;
}
