// A full mode-3 update of a kind-2 cable over the simulated USB cable, compared with
// the pauses the update prescribes and the device's own times. USB has no byte pacing
// here, so what is left is the round trips: the program's channel, libusb, umockdev's
// ioctl forwarding and the simulated cable. Prints figures; a slow machine never makes
// it fail. Runs inside a umockdev test bed:
//
//   scripts/in-usb-testbed.sh build/dev/bench/bench_usb_update [--runs N]
//
//   overhead per block = (elapsed - prescribed pauses - device times) / loader frames
//
// where the device times are what the simulated cable takes by itself (sim/README.md):
// 50 ms from the restart to its boot loader's greeting and the burn time of every
// section. The RAM loader's start (200 ms) lies inside the prescribed USB pause.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cable/device_list.h"
#include "core/tavix_app.h"
#include "firmware/device_update.h"
#include "firmware/firmware_folder.h"
#include "session/program_parts.h"
#include "sim/fwgen/fwgen.h"
#include "sim/usb/usb_sim_cable.h"
#include "firmware/firmware_catalogue.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRestartToGreeting{50};
constexpr std::chrono::milliseconds kSectionBurnTime{100};

bool RunOnce(int run) {
  sim::CableConfig config;
  config.kind = 2;
  config.version = 0x100;
  config.sectionBurnTime = kSectionBurnTime;
  // The cable already runs the file's boot loader: a plain update leaves it alone.
  sim::BootIdentity identity = sim::DefaultBootIdentity(config.kind);
  std::copy(fwgen::kDefaultBootIdentity.begin(), fwgen::kDefaultBootIdentity.end(), identity.begin() + 8);
  config.bootIdentity = identity;
  sim::CUsbSimCable cable(config);
  std::string error;
  if (!cable.Start(&error)) {
    std::printf("run %d: the simulated USB cable did not start: %s\n", run, error.c_str());
    return false;
  }
  CPortInfo port;
  port.portKind = kPortUsb;
  CDeviceListModel list(NewFirmwareCatalogue());
  CDevice prober;
  prober.Record().port = port;
  if (prober.Identify(list) != 1 || list.Count() != 1) {
    std::printf("run %d: the USB cable was not identified\n", run);
    return false;
  }
  CDevice& device = *list.DeviceAt(0);
  long long pausesMs = 0;
  device.Link().SetPauseFunction([&pausesMs](int ms) {
    pausesMs += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });
  const sim::UsbServerStats before = cable.Server().Stats();
  const int framesBefore = cable.Cable().Stats().loaderFrames;
  const Clock::time_point start = Clock::now();
  const bool updated = UpdateDevice(device, kUpdatePlain).Succeeded();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const sim::UsbServerStats after = cable.Server().Stats();
  const int frames = cable.Cable().Stats().loaderFrames - framesBefore;
  const std::size_t sections = cable.Cable().Burn().sections.size();

  const double pauses = static_cast<double>(pausesMs) / 1000.0;
  const double deviceTimes =
      std::chrono::duration<double>(kRestartToGreeting + kSectionBurnTime * static_cast<int>(sections)).count();
  const double roundTrips = elapsed - pauses - deviceTimes;
  std::printf("run %d: kind 2, mode 3 over USB: %s\n", run, updated ? "updated" : "FAILED");
  std::printf("  elapsed                    %8.3f s\n", elapsed);
  std::printf("  prescribed pauses          %8.3f s (the USB pause 3 s + 1 s, the stub's 1 s, ...)\n", pauses);
  std::printf("  device times               %8.3f s (restart 50 ms, %zu sections burnt at 100 ms)\n", deviceTimes,
              sections);
  std::printf("  round trips                %8.3f s over %d loader frames\n", roundTrips, frames);
  if (frames > 0) {
    std::printf("  overhead per block         %8.1f us\n", roundTrips * 1e6 / frames);
  }
  std::printf("  USB: %d IN packets with data, %d idle, %d OUT transfers (%lld bytes), %d discarded\n",
              after.inPackets - before.inPackets, after.idlePackets - before.idlePackets,
              after.outTransfers - before.outTransfers, after.outBytes - before.outBytes,
              after.discarded - before.discarded);
  return updated;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  using namespace tavix;
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: scripts/in-usb-testbed.sh bench_usb_update [--runs N]\n");
      return 2;
    }
  }
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload == nullptr || std::strstr(preload, "umockdev") == nullptr) {
    std::fprintf(stderr, "bench_usb_update: run it inside a umockdev test bed: scripts/in-usb-testbed.sh %s\n",
                 argv[0]);
    return 2;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tavix-bench-usb-" + std::to_string(::getpid()));
  fwgen::SFolderOptions options;
  options.outDir = (dir / "BS").string();
  options.kinds.push_back({2, 0x123});
  std::string error;
  if (!fwgen::WriteFirmwareFolder(options, &error)) {
    std::printf("cannot write the firmware folder: %s\n", error.c_str());
    return 1;
  }
  SetFirmwareDirectory(options.outDir);
  bool allUpdated = true;
  for (int run = 1; run <= runs; ++run) allUpdated = RunOnce(run) && allUpdated;
  std::filesystem::remove_all(dir);
  return allUpdated ? 0 : 1;
}
