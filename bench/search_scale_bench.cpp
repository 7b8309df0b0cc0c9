// SPDX-License-Identifier: GPL-3.0-or-later
// A serial search over many ports at once beside the slowest single probe: 256 ports,
// a simulated cable on every fourth, the others pseudo-terminals nobody answers (their
// probe runs through every rate and waits out each time-out, the longest probe there
// is). Every probe runs on its own thread, so the whole search should take about as
// long as its slowest probe; what it takes beyond that is the cost of running them side
// by side (the list's lock, the firmware folder read while a device is added, the
// machine's cores). Prints figures; a slow machine never makes it fail, only a cable
// that is not found does.
//
//   bench_search_scale [--ports N] [--cables M] [--rounds R]   (default 256, 64, 1)
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "session/program_parts.h"
#include "session/search_session.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCableKinds[] = {2, 3, 4, 7};

// A port that exists and opens but where nothing ever answers.
class CSilentPort {
 public:
  bool Open() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return false;
    path_ = name;
    return true;
  }
  ~CSilentPort() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  const std::string& Path() const { return path_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

struct SLab {
  std::vector<std::unique_ptr<sim::CSimCable>> cables;
  std::vector<std::unique_ptr<CSilentPort>> silent;
  std::map<int, std::string> ports;  // COM index -> path
};

bool AddCable(SLab& lab, int comIndex, int kind) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = 0x100;
  auto cable = std::make_unique<sim::CSimCable>(config);
  std::string error;
  if (!cable->Start(&error)) {
    std::printf("bench_search_scale: a simulated cable did not start: %s\n", error.c_str());
    return false;
  }
  lab.ports[comIndex] = cable->DevicePath();
  lab.cables.push_back(std::move(cable));
  return true;
}

bool AddSilent(SLab& lab, int comIndex) {
  auto port = std::make_unique<CSilentPort>();
  if (!port->Open()) {
    std::printf("bench_search_scale: no pseudo-terminal: %s\n", std::strerror(errno));
    return false;
  }
  lab.ports[comIndex] = port->Path();
  lab.silent.push_back(std::move(port));
  return true;
}

// One serial search over the ports of `lab` as the front ends run it; the seconds it
// took and the devices it found; *listing the part of it spent listing the candidates.
double TimedSearch(const SLab& lab, std::size_t* found, double* listing = nullptr) {
  TheApp().SetSerialPorts(CSerialPortTable(lab.ports, {}));
  CDeviceListModel list(NewFirmwareCatalogue());
  bench::CQuietBar bar;
  SearchTransports transports;
  transports.serial = true;
  const Clock::time_point start = Clock::now();
  CSearchSession::Begin(bar);
  CChannelList candidates = CSearchSession::Candidates(transports);
  if (listing) *listing = std::chrono::duration<double>(Clock::now() - start).count();
  {
    CSearchSession search;
    search.StartProbes(candidates, list, bar, {});
    candidates.RemoveAll();
    search.Wait();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  *found = list.Count();
  return seconds;
}

double LoadAverage() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

int Run(int portCount, int cableCount, int rounds) {
  // Enough descriptors for every port's two ends and the probes' own.
  std::printf("serial search over %d ports, %d with simulated cables (kinds 2, 3, 4, 7), the rest silent; "
              "load average %.1f\n",
              portCount, cableCount, LoadAverage());

  // The slowest single probe: each kind of port searched alone.
  double slowestSingle = 0;
  std::string slowestWhat;
  {
    SLab alone;
    if (!AddSilent(alone, 0)) return 1;
    std::size_t found = 0;
    const double s = TimedSearch(alone, &found);
    std::printf("  one silent port alone:       %7.3f s\n", s);
    slowestSingle = s;
    slowestWhat = "silent port";
  }
  for (int kind : kCableKinds) {
    SLab alone;
    if (!AddCable(alone, 0, kind)) return 1;
    std::size_t found = 0;
    const double s = TimedSearch(alone, &found);
    std::printf("  one kind-%d cable alone:      %7.3f s (%zu found)\n", kind, s, found);
    if (found != 1) {
      std::printf("bench_search_scale: the kind-%d cable was not found alone\n", kind);
      return 1;
    }
    if (s > slowestSingle) {
      slowestSingle = s;
      slowestWhat = "kind-" + std::to_string(kind) + " cable";
    }
  }

  SLab lab;
  const int every = cableCount > 0 ? std::max(1, portCount / cableCount) : portCount + 1;
  int placed = 0;
  for (int i = 0; i < portCount; ++i) {
    const bool cable = placed < cableCount && i % every == 0;
    if (cable ? !AddCable(lab, i, kCableKinds[placed % 4]) : !AddSilent(lab, i)) return 1;
    if (cable) ++placed;
  }
  bool allFound = true;
  for (int round = 0; round < rounds; ++round) {
    std::size_t found = 0;
    double listing = 0;
    const double s = TimedSearch(lab, &found, &listing);
    std::printf("  all %d ports at once:       %7.3f s (%zu of %d cables found; %.3f s of it listing the ports); "
                "%.3f x the slowest single probe (%s, %.3f s); goal <= 1.10 x; load average %.1f\n",
                portCount, s, found, placed, listing, s / slowestSingle, slowestWhat.c_str(), slowestSingle,
                LoadAverage());
    if (found != static_cast<std::size_t>(placed)) allFound = false;
  }
  return allFound ? 0 : 1;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  int ports = 256;
  int cables = 64;
  int rounds = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--ports" && i + 1 < argc) {
      ports = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--cables" && i + 1 < argc) {
      cables = std::max(0, std::atoi(argv[++i]));
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_search_scale [--ports N] [--cables M] [--rounds R]\n");
      return 2;
    }
  }
  cables = std::min(cables, ports);
  // Cables of every kind want their kind's files in the folder, as in a plant.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tavix-bench-search-" + std::to_string(::getpid()));
  tavix::fwgen::SFolderOptions options;
  options.outDir = (dir / "BS").string();
  for (int kind : tavix::kCableKinds) options.kinds.push_back({kind, 0x123});
  std::string error;
  if (!tavix::fwgen::WriteFirmwareFolder(options, &error)) {
    std::printf("bench_search_scale: cannot write the firmware folder: %s\n", error.c_str());
    return 1;
  }
  tavix::SetFirmwareDirectory(options.outDir);
  const int rc = tavix::Run(ports, cables, rounds);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return rc;
}
