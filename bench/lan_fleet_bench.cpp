// SPDX-License-Identifier: GPL-3.0-or-later
// A fleet of simulated LAN adapters in a namespace lab, updated side by side by the
// update run beside the slowest of the same updates run alone, in one run of the
// benchmark. Goal: the fleet takes at most 1.3 x the slowest single update. Kinds 5
// and 6 in turn, so the kind-6 preparation datagram is in it; every pause the update
// prescribes is kept.
//
// The lab (a PC and N adapters on a private segment, made with scripts/netns.sh and
// removed again) keeps every datagram on this machine. Needs root; without it a line
// says so and the exit code is 0. Prints figures; a slow machine never makes it fail,
// only an update that fails does.
//
//   bench_lan_fleet [--adapters N]   (default 16)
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

#include "bench/namespace_lab.h"
#include "bench/quiet_progress.h"
#include "cable/device.h"
#include "core/tavix_app.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/firmware_folder.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "session/program_parts.h"
#include "session/update_history.h"
#include "session/update_run.h"
#include "session/update_session.h"
#include "sim/fwgen/fwgen.h"
#include "sim/lan/sim_lan_adapter.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
using bench::CNamespaceLab;
constexpr std::uint32_t kNewVersion = 0x172;
constexpr unsigned kOldVersion = 0x100;
constexpr double kGoal = 1.3;

class CSilentMessages : public IMessageSink {
 public:
  MsgResult Show(const MessageBoxRequest&) override { return MsgResult::kOk; }
};

double LoadAverage() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Fresh adapters at the old version, one in each device namespace, and the devices a
// search lists for them (in the order of the namespaces).
struct SFleet {
  std::vector<std::unique_ptr<sim::CSimLanAdapter>> adapters;
  std::vector<std::unique_ptr<CDevice>> devices;

  bool Start(CNamespaceLab& lab, int n) {
    std::vector<Ipv4Address> addresses;
    for (int k = 1; k <= n; ++k) {
      sim::LanAdapterConfig config;
      config.kind = k % 2 == 1 ? 5 : 6;
      config.version = kOldVersion;
      auto adapter = std::make_unique<sim::CSimLanAdapter>(config);
      std::string error;
      const bool started = lab.Enter(lab.Device(k)) && adapter->Start(&error);
      if (!lab.Enter(lab.Pc()) || !started) {
        std::printf("bench_lan_fleet: adapter %d did not start: %s\n", k, error.c_str());
        return false;
      }
      const auto address = adapter->Settings().address;
      addresses.push_back({address[0], address[1], address[2], address[3]});
      adapters.push_back(std::move(adapter));
    }
    std::vector<LanAnswer> answers;
    QueryLanAnswers(&answers);
    SharedLanAnswers().Clear();
    for (const LanAnswer& answer : answers) SharedLanAnswers().Add(answer);
    for (const Ipv4Address& address : addresses) {
      const auto answer = std::find_if(answers.begin(), answers.end(),
                                       [&](const LanAnswer& a) { return AnswerIpAddress(a) == address; });
      if (answer == answers.end()) {
        std::printf("bench_lan_fleet: the adapter at %s did not answer\n", ToText(address).c_str());
        return false;
      }
      const SDeviceIdentity found = TakeLanAnswer(*answer, LanCandidatePort());
      devices.push_back(std::make_unique<CDevice>(found, CFirmwareCatalogue().OfferFor(found.firmwareKind)));
    }
    return true;
  }
  bool AllNew() const {
    return std::all_of(adapters.begin(), adapters.end(), [](const auto& a) { return a->CurrentVersion() == kNewVersion; });
  }
};

int Run(int n) {
  if (::geteuid() != 0) {
    std::printf("bench_lan_fleet: needs root to make its namespace lab (ip netns); nothing measured\n");
    return 0;
  }
  CNamespaceLab lab("bench_lan_fleet", n);
  if (!lab.Ready() || !lab.Enter(lab.Pc())) {
    std::printf("bench_lan_fleet: could not make the namespace lab with %s; nothing measured\n",
                lab.Script().c_str());
    return 0;
  }
  std::printf("fleet of %d LAN adapters (kinds 5 and 6 in turn) in a namespace lab, load average %.1f\n", n,
              LoadAverage());
  std::fflush(stdout);

  // Each alone, one after the other: the slowest is the fleet's floor.
  double slowest = 0;
  {
    SFleet fleet;
    if (!fleet.Start(lab, n)) return 1;
    for (std::size_t i = 0; i < fleet.devices.size(); ++i) {
      bench::CQuietBar bar;
      const Clock::time_point start = Clock::now();
      const bool ok = RunDeviceUpdate(*fleet.devices[i], kUpdatePlain, bar).Succeeded();
      const double s = Seconds(Clock::now() - start);
      std::printf("  alone, adapter %2zu (kind %d): %8.3f s%s\n", i + 1, fleet.devices[i]->GetKind(), s,
                  ok ? "" : " (FAILED)");
      std::fflush(stdout);
      if (!ok) return 1;
      slowest = std::max(slowest, s);
    }
    if (!fleet.AllNew()) std::printf("bench_lan_fleet: an adapter alone did not end with the new version\n");
  }

  // The same updates of fresh adapters, side by side.
  SFleet fleet;
  if (!fleet.Start(lab, n)) return 1;
  std::vector<CDevice*> rows;
  for (auto& device : fleet.devices) rows.push_back(device.get());
  std::vector<FleetItem> plan = PlanFleetUpdate(rows, kUpdatePlain);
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
  const double s = Seconds(Clock::now() - start);
  int ok = 0;
  for (const FleetItem& item : plan) ok += item.result == FleetResult::kOk ? 1 : 0;
  std::printf("  all %d side by side:        %8.3f s (%d of %zu updated%s); %.3f x the slowest alone (%.3f s); "
              "goal <= %.1f x; load average %.1f\n",
              n, s, ok, plan.size(), fleet.AllNew() ? ", every adapter at the new version" : "", s / slowest, slowest,
              kGoal, LoadAverage());
  return ok == static_cast<int>(plan.size()) && ok == n ? 0 : 1;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  int adapters = 16;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--adapters") == 0 && i + 1 < argc) {
      adapters = std::clamp(std::atoi(argv[++i]), 1, 250);
    } else {
      std::fprintf(stderr, "usage: bench_lan_fleet [--adapters N]\n");
      return 2;
    }
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tavix-bench-lan-fleet-" + std::to_string(::getpid()));
  tavix::fwgen::SFolderOptions options;
  options.outDir = (dir / "BS").string();
  options.kinds = {{5, tavix::kNewVersion}, {6, tavix::kNewVersion}};
  std::string error;
  if (!tavix::fwgen::WriteFirmwareFolder(options, &error)) {
    std::printf("bench_lan_fleet: cannot write the firmware folder: %s\n", error.c_str());
    return 1;
  }
  tavix::SetFirmwareDirectory(options.outDir);
  tavix::CSilentMessages messages;
  tavix::TheApp().SetMessageSink(&messages);
  // The benchmark's updates stay out of the user's update history.
  tavix::SetUpdateHistoryPath((dir / "history.jsonl").string());
  const int rc = tavix::Run(adapters);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return rc;
}
