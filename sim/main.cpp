// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-sim: plays the devices' side of every exchange, for tests, benchmarks and the
// demo. Prints the cables' pseudo-terminals and the settings lines that give them COM
// numbers, then runs until SIGINT or SIGTERM.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "generated/project_version.h"
#include "sim/stop_signals.h"
#include "sim/options.h"
#include "sim/simulator.h"
#include "sim/usb/usb_sim_cable.h"

int main(int argc, char** argv) {
  using namespace tavix::sim;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (tavix::AsksForVersion(args)) return tavix::ShowVersion("tavix-sim");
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
  // The USB cable lives in a test bed of its own; programs reach it from inside.
  std::unique_ptr<CUsbSimCable> usbCable;
  if (!parsed.options.usbCables.empty()) {
    CableConfig config = parsed.options.usbCables.front();
    config.baud = 0;  // USB moves packets; there is no line to pace
    usbCable = std::make_unique<CUsbSimCable>(config);
    if (parsed.options.trace) {
      usbCable->Cable().SetTrace([](const std::string& text) { std::fprintf(stderr, "usb-cable: %s\n", text.c_str()); });
    }
    if (!usbCable->Start(&error)) {
      std::fprintf(stderr, "tavix-sim: usb-cable: %s\n", error.c_str());
      return 1;
    }
  }
  // Everything on stdout is a valid settings file: comments, then the section.
  std::string lines = simulator.CableLines();
  for (std::size_t start = 0; start < lines.size();) {
    std::size_t end = lines.find('\n', start);
    std::printf("; %s\n", lines.substr(start, end - start).c_str());
    start = end + 1;
  }
  if (usbCable) {
    const CableIdentity& identity = usbCable->Cable().Identity();
    std::printf("; usb-cable kind=%d version=%u.%u%u device=0403:ECA8\n", identity.kind, (identity.version >> 8) & 0xF,
                (identity.version >> 4) & 0xF, identity.version & 0xF);
    std::printf("; UMOCKDEV_DIR=%s\n", usbCable->Root().c_str());
  }
  if (!parsed.options.cables.empty()) std::fputs(simulator.SettingsSection().c_str(), stdout);
  std::puts("; tavix-sim ready: stop with SIGINT or SIGTERM");
  std::fflush(stdout);

  WaitForStopSignal(stopSignals);
  if (usbCable) usbCable->Stop();
  simulator.Stop();
  return 0;
}
