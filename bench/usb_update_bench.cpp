// SPDX-License-Identifier: GPL-3.0-or-later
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
//
// Beside it, a bare libusb client in the same test bed: the cable's held boot loader
// takes frames of the update's size, written in the same three pieces, and the client
// reads packets until the ACK comes, with nothing of the program's channel, reader
// thread or link in between. The program's overhead per block minus the bare client's
// round trip is what the program adds (goal: at most 0.1 ms).
#include <libusb.h>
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

#include "cable/cable_link.h"
#include "cable/device_list.h"
#include "cable/loader_frame.h"
#include "core/tavix_app.h"
#include "firmware/device_update.h"
#include "firmware/firmware_folder.h"
#include "session/program_parts.h"
#include "sim/fwgen/fwgen.h"
#include "sim/usb/usb_sim_cable.h"
#include "firmware/firmware_catalogue.h"
#include "transport/usb_cable_access.h"
#include "transport/usb_channel.h"
#include "transport/usb_input_ring.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRestartToGreeting{50};
constexpr std::chrono::milliseconds kSectionBurnTime{100};
constexpr int kBareExchanges = 1000;
constexpr std::uint8_t kAck = 0x06;

// The bare client's mean round trip per frame in microseconds; 0 when it could not run.
double BareRoundTripUs(int exchanges) {
  sim::CableConfig config;
  config.kind = 2;
  sim::CUsbSimCable cable(config);
  std::string error;
  if (!cable.Start(&error)) {
    std::printf("bare client: the simulated USB cable did not start: %s\n", error.c_str());
    return 0;
  }
  CPortInfo port;
  port.portKind = kPortUsb;
  {
    // Only to reach the held boot loader.
    CCableLink link;
    if (!link.Attach(port) || !link.Restart() || !link.WaitForGreeting()) return 0;
    link.SendBootRequest();
    link.Close();
  }
  if (!cable.Cable().WaitForMode(sim::DeviceModeId::BootLoaderHeld, std::chrono::seconds(3))) {
    std::printf("bare client: the boot loader was not held\n");
    return 0;
  }
  libusb_context* context = nullptr;
  if (libusb_init(&context) != LIBUSB_SUCCESS) return 0;
  libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, usb_cable::kVendorId, usb_cable::kProductId);
  double meanUs = 0;
  if (handle != nullptr && libusb_claim_interface(handle, usb_cable::kInterface) == LIBUSB_SUCCESS) {
    std::uint8_t data[128] = {};
    std::uint8_t packet[usb_packet::kMaxPacket];
    bool answered = true;
    const Clock::time_point start = Clock::now();
    int done = 0;
    for (; done < exchanges && answered; ++done) {
      std::vector<std::uint8_t> frame = BuildLoaderFrame(0x80, 0x3000 + static_cast<std::uint32_t>(done % 32) * 128, data);
      for (std::size_t sent = 0; sent < frame.size() && answered;) {
        const int piece = static_cast<int>(std::min(usb_channel::kOutputPiece, frame.size() - sent));
        int moved = 0;
        answered = libusb_bulk_transfer(handle, 0x02, frame.data() + sent, piece, &moved, 500) == LIBUSB_SUCCESS &&
                   moved == piece;
        sent += static_cast<std::size_t>(moved);
      }
      // Packets with the status bytes only are the cable's idle reports.
      for (bool got = false; answered && !got;) {
        int moved = 0;
        const int r = libusb_bulk_transfer(handle, 0x81, packet, sizeof packet, &moved, 1000);
        answered = r == LIBUSB_SUCCESS || r == LIBUSB_ERROR_TIMEOUT;
        if (moved > static_cast<int>(usb_packet::kStatusBytes)) {
          got = true;
          answered = packet[usb_packet::kStatusBytes] == kAck;
        } else if (r == LIBUSB_ERROR_TIMEOUT) {
          answered = false;
        }
      }
    }
    const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (answered) meanUs = elapsed / done;
    else std::printf("bare client: frame %d was not acknowledged\n", done);
    libusb_release_interface(handle, usb_cable::kInterface);
  }
  if (handle != nullptr) libusb_close(handle);
  libusb_exit(context);
  return meanUs;
}

bool RunOnce(int run, double bareUs) {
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
    if (bareUs > 0) {
      std::printf("  bare libusb client         %8.1f us per block (%d frames to the held boot loader)\n", bareUs,
                  kBareExchanges);
      std::printf("  program beyond the bare    %8.1f us per block (goal <= 100 us)\n",
                  roundTrips * 1e6 / frames - bareUs);
    }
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
  for (int run = 1; run <= runs; ++run) {
    // Taken right before each update, so both see the same load.
    const double bareUs = BareRoundTripUs(kBareExchanges);
    allUpdated = RunOnce(run, bareUs) && allUpdated;
  }
  std::filesystem::remove_all(dir);
  return allUpdated ? 0 : 1;
}
