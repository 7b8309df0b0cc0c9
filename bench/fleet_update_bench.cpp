// SPDX-License-Identifier: GPL-3.0-or-later
// A fleet of simulated cables on separate serial ports, their lines paced at 115200 baud
// (the RAM loader's too: one rate for the whole update), updated side by side beside
// the slowest of the same updates run alone, in one run of the benchmark. Goal: the
// fleet takes at most 1.3 x the slowest single update. Prints figures; a slow machine
// never makes it fail, only an update that fails does.
//
//   bench_fleet_update [--cables N]   (default 6)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/quiet_progress.h"
#include "cable/device_list.h"
#include "core/serial_port_table.h"
#include "core/tavix_app.h"
#include "core/ui.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_folder.h"
#include "session/update_run.h"
#include "session/program_parts.h"
#include "session/update_history.h"
#include "session/update_session.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr unsigned kBaud = 115200;
constexpr int kKind = 2;
constexpr double kGoal = 1.3;

// Fresh cables at the old version on COM1..COMn, listed as a search lists them.
struct SFleet {
  std::vector<std::unique_ptr<sim::CSimCable>> cables;
  CDeviceListModel list{NewFirmwareCatalogue()};

  bool Start(int n) {
    std::map<int, std::string> ports;
    for (int i = 0; i < n; ++i) {
      sim::CableConfig config;
      config.kind = kKind;
      config.version = 0x100;
      config.baud = kBaud;
      config.flashLoaderBaud = kBaud;
      sim::BootIdentity identity = sim::DefaultBootIdentity(kKind);
      std::copy(fwgen::kDefaultBootIdentity.begin(), fwgen::kDefaultBootIdentity.end(), identity.begin() + 8);
      config.bootIdentity = identity;
      auto cable = std::make_unique<sim::CSimCable>(config);
      std::string error;
      if (!cable->Start(&error)) {
        std::printf("bench_fleet_update: a simulated cable did not start: %s\n", error.c_str());
        return false;
      }
      ports[i] = cable->DevicePath();
      cables.push_back(std::move(cable));
    }
    TheApp().SetSerialPorts(CSerialPortTable(ports, {}));
    for (const auto& [comIndex, path] : ports) {
      CDevice prober;
      prober.Record().port.portKind = kPortCom;
      prober.Record().port.comIndex = comIndex;
      prober.Record().port.baudRate = static_cast<std::int32_t>(kBaud);
      if (prober.Identify(list) != 1) {
        std::printf("bench_fleet_update: the cable on %s was not identified\n", path.c_str());
        return false;
      }
    }
    return list.Count() == static_cast<std::size_t>(n);
  }
};

double LoadAverage() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

int Run(int n) {
  std::printf("fleet of %d kind-%d cables, lines paced at %u baud (one rate), load average %.1f\n", n, kKind, kBaud,
              LoadAverage());
  // Each alone, one after the other: the slowest is the fleet's floor.
  double slowest = 0;
  {
    SFleet fleet;
    if (!fleet.Start(n)) return 1;
    for (std::size_t row = 0; row < fleet.list.Count(); ++row) {
      bench::CQuietBar bar;
      const Clock::time_point start = Clock::now();
      const bool ok = RunDeviceUpdate(*fleet.list.DeviceAt(row), kUpdatePlain, bar).Succeeded();
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf("  alone, device %zu:        %8.3f s%s\n", row + 1, s, ok ? "" : " (FAILED)");
      if (!ok) return 1;
      slowest = std::max(slowest, s);
    }
  }
  // The same updates of fresh cables, side by side.
  SFleet fleet;
  if (!fleet.Start(n)) return 1;
  std::vector<FleetItem> plan = PlanFleetUpdate(fleet.list, kUpdatePlain);
  std::vector<bench::CQuietBar> bars(plan.size());
  std::map<const CDevice*, std::size_t> indexOf;
  for (std::size_t i = 0; i < plan.size(); ++i) indexOf[plan[i].device] = i;
  CUpdateRun::Options options;
  options.jobs = 0;
  options.barOf = [&](const FleetItem& item) -> IProgressDisplay& { return bars[indexOf.at(item.device)]; };
  CUpdateRun::Events events;
  events.allDone = [&plan](std::vector<FleetItem>& items) { plan = items; };
  const Clock::time_point start = Clock::now();
  {
    CUpdateRun run(plan, kUpdatePlain, std::move(options), std::move(events));
    run.RunHere();
  }
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  int ok = 0;
  for (const FleetItem& item : plan) ok += item.result == FleetResult::kOk ? 1 : 0;
  std::printf("  all %d side by side:     %8.3f s (%d of %zu updated); %.3f x the slowest alone (%.3f s); "
              "goal <= %.1f x; load average %.1f\n",
              n, s, ok, plan.size(), s / slowest, slowest, kGoal, LoadAverage());
  return ok == static_cast<int>(plan.size()) ? 0 : 1;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  int cables = 6;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cables") == 0 && i + 1 < argc) {
      cables = std::clamp(std::atoi(argv[++i]), 1, 64);
    } else {
      std::fprintf(stderr, "usage: bench_fleet_update [--cables N]\n");
      return 2;
    }
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tavix-bench-fleet-" + std::to_string(::getpid()));
  tavix::fwgen::SFolderOptions options;
  options.outDir = (dir / "BS").string();
  options.kinds.push_back({tavix::kKind, 0x123});
  std::string error;
  if (!tavix::fwgen::WriteFirmwareFolder(options, &error)) {
    std::printf("bench_fleet_update: cannot write the firmware folder: %s\n", error.c_str());
    return 1;
  }
  tavix::SetFirmwareDirectory(options.outDir);
  // The benchmark's updates stay out of the user's update history.
  tavix::SetUpdateHistoryPath((dir / "history.jsonl").string());
  const int rc = tavix::Run(cables);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return rc;
}
