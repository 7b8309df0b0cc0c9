// SPDX-License-Identifier: GPL-3.0-or-later
// A full mode-3 update of a kind-2 cable over the simulated USB cable, compared with
// the pauses the update prescribes and the device's own times. USB has no byte pacing
// here, so what is left is the round trips: the program's channel, libusb, umockdev's
// ioctl forwarding and the simulated cable. Prints figures; a slow machine never makes
// it fail. Runs inside a umockdev test bed:
//
//   scripts/in-usb-testbed.sh build/dev/bench/bench_usb_update [--runs N]
//
//   overhead per block = (elapsed - prescribed pauses - silent time-outs - device times)
//                        / loader frames
//
// where the silent time-outs are the reads that ended without a byte (the stub's start
// command and the last start of the update wait their 2 s for an answer the simulated
// cable, as the protocol allows, never gives), and the device times are what the
// simulated cable takes by itself (sim/README.md): 50 ms from the restart to its boot
// loader's greeting and the burn time of every section. The RAM loader's start (200 ms)
// lies inside the prescribed USB pause. Beside it, each loader frame's own exchange is
// timed where the program hands it to the channel: from the Write to the first byte of
// the answer.
//
// Right before and right after the update, a bare libusb client in the same test bed:
// the cable's held boot loader takes frames of the update's size, written in the same
// three pieces, and the client reads packets until the ACK comes, with nothing of the
// program's channel, reader thread or link in between. The program's overhead per block
// minus the bare client's mean round trip is what the program adds (goal: at most 0.1 ms).
#include <libusb.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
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
#include "transport/channel.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRestartToGreeting{50};
constexpr std::chrono::milliseconds kSectionBurnTime{100};
constexpr int kBareExchanges = 1000;
constexpr std::uint8_t kAck = 0x06;
// A loader frame: code, three address bytes, 128 data bytes, two sum bytes.
constexpr std::size_t kLoaderFrameBytes = 134;

// What the program's USB channel waited for, counted where the program hands bytes over
// and takes them.
struct SUsbCount {
  long long silentReads = 0;
  double silentSeconds = 0;  // reads that ended without a byte: time-outs run out
  std::vector<double> frameExchangeUs;  // loader frames: from the Write to the answer's first byte
  std::vector<double> frameWriteUs;     // loader frames: the Write alone (its three OUT transfers)
  std::optional<Clock::time_point> frameWritten;
};
SUsbCount g_count;

// The program's USB channel, counting. The channel class does all the work.
class CCountingUsbChannel : public CUsbChannel {
 public:
  ReadResult Read(ReadDeadline deadline) override {
    const Clock::time_point start = Clock::now();
    const ReadResult got = CUsbChannel::Read(deadline);
    const Clock::time_point end = Clock::now();
    if (got.status == ReadStatus::kByte) {
      if (g_count.frameWritten) {
        g_count.frameExchangeUs.push_back(std::chrono::duration<double, std::micro>(end - *g_count.frameWritten).count());
      }
    } else {
      ++g_count.silentReads;
      g_count.silentSeconds += std::chrono::duration<double>(end - start).count();
    }
    g_count.frameWritten.reset();
    return got;
  }
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    const Clock::time_point start = Clock::now();
    const bool written = CUsbChannel::Write(buffer, length);
    if (length == kLoaderFrameBytes) {
      g_count.frameWritten = start;
      g_count.frameWriteUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return written;
  }
};

// The bare client's means per frame in microseconds; 0 when it could not run.
struct SBare {
  double roundTripUs = 0;  // the frame's three OUT transfers and the IN packets up to the ACK
  double writeUs = 0;      // the three OUT transfers alone
  double medianUs = 0;     // of the round trips
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

SBare BareRoundTrip(int exchanges) {
  sim::CableConfig config;
  config.kind = 2;
  sim::CUsbSimCable cable(config);
  std::string error;
  if (!cable.Start(&error)) {
    std::printf("bare client: the simulated USB cable did not start: %s\n", error.c_str());
    return {};
  }
  CPortInfo port;
  port.portKind = kPortUsb;
  {
    // Only to reach the held boot loader.
    CCableLink link;
    if (!link.Attach(port) || !link.Restart() || !link.WaitForGreeting()) return {};
    link.SendBootRequest();
    link.Close();
  }
  if (!cable.Cable().WaitForMode(sim::DeviceModeId::BootLoaderHeld, std::chrono::seconds(3))) {
    std::printf("bare client: the boot loader was not held\n");
    return {};
  }
  libusb_context* context = nullptr;
  if (libusb_init(&context) != LIBUSB_SUCCESS) return {};
  libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, usb_cable::kVendorId, usb_cable::kProductId);
  SBare bare;
  if (handle != nullptr && libusb_claim_interface(handle, usb_cable::kInterface) == LIBUSB_SUCCESS) {
    std::uint8_t data[128] = {};
    std::uint8_t packet[usb_packet::kMaxPacket];
    bool answered = true;
    const Clock::time_point start = Clock::now();
    Clock::duration writing{};
    std::vector<double> roundTrips;
    int done = 0;
    for (; done < exchanges && answered; ++done) {
      std::vector<std::uint8_t> frame = BuildLoaderFrame(0x80, 0x3000 + static_cast<std::uint32_t>(done % 32) * 128, data);
      const Clock::time_point writeStart = Clock::now();
      for (std::size_t sent = 0; sent < frame.size() && answered;) {
        const int piece = static_cast<int>(std::min(usb_channel::kOutputPiece, frame.size() - sent));
        int moved = 0;
        answered = libusb_bulk_transfer(handle, 0x02, frame.data() + sent, piece, &moved, 500) == LIBUSB_SUCCESS &&
                   moved == piece;
        sent += static_cast<std::size_t>(moved);
      }
      writing += Clock::now() - writeStart;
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
      roundTrips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - writeStart).count());
    }
    const double elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (answered) {
      bare.medianUs = Median(roundTrips);
      bare.roundTripUs = elapsed / done;
      bare.writeUs = std::chrono::duration<double, std::micro>(writing).count() / done;
    } else {
      std::printf("bare client: frame %d was not acknowledged\n", done);
    }
    libusb_release_interface(handle, usb_cable::kInterface);
  }
  if (handle != nullptr) libusb_close(handle);
  libusb_exit(context);
  return bare;
}

struct SUpdateFigures {
  bool ran = false;
  bool updated = false;
  double elapsed = 0;
  double pauses = 0;
  double deviceTimes = 0;
  std::size_t sections = 0;
  int frames = 0;
  SUsbCount count;
  sim::UsbServerStats usb;  // what the update moved
};

SUpdateFigures UpdateOnce(int run) {
  SUpdateFigures figures;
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
    return figures;
  }
  CPortInfo port;
  port.portKind = kPortUsb;
  CDeviceListModel list(NewFirmwareCatalogue());
  CDevice prober;
  prober.Record().port = port;
  if (prober.Identify(list) != 1 || list.Count() != 1) {
    std::printf("run %d: the USB cable was not identified\n", run);
    return figures;
  }
  CDevice& device = *list.DeviceAt(0);
  long long pausesMs = 0;
  device.Link().SetPauseFunction([&pausesMs](int ms) {
    pausesMs += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });
  g_count = SUsbCount{};
  const sim::UsbServerStats before = cable.Server().Stats();
  const int framesBefore = cable.Cable().Stats().loaderFrames;
  const Clock::time_point start = Clock::now();
  const bool updated = UpdateDevice(device, kUpdatePlain).Succeeded();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const sim::UsbServerStats after = cable.Server().Stats();
  figures.ran = true;
  figures.updated = updated;
  figures.elapsed = elapsed;
  figures.frames = cable.Cable().Stats().loaderFrames - framesBefore;
  figures.sections = cable.Cable().Burn().sections.size();
  figures.pauses = static_cast<double>(pausesMs) / 1000.0;
  figures.deviceTimes =
      std::chrono::duration<double>(kRestartToGreeting + kSectionBurnTime * static_cast<int>(figures.sections)).count();
  figures.count = g_count;
  figures.usb.inPackets = after.inPackets - before.inPackets;
  figures.usb.idlePackets = after.idlePackets - before.idlePackets;
  figures.usb.outTransfers = after.outTransfers - before.outTransfers;
  figures.usb.outBytes = after.outBytes - before.outBytes;
  figures.usb.discarded = after.discarded - before.discarded;
  return figures;
}

// The update, with the bare client right before and right after it, so that both see
// about the same load; the bare figures are the mean of the two.
bool RunOnce(int run) {
  const SBare before = BareRoundTrip(kBareExchanges);
  const SUpdateFigures f = UpdateOnce(run);
  const SBare after = BareRoundTrip(kBareExchanges);
  if (!f.ran) return false;
  SBare bare;
  if (before.roundTripUs > 0 && after.roundTripUs > 0) {
    bare.roundTripUs = (before.roundTripUs + after.roundTripUs) / 2;
    bare.writeUs = (before.writeUs + after.writeUs) / 2;
    bare.medianUs = (before.medianUs + after.medianUs) / 2;
  }
  const SUsbCount& c = f.count;
  const double roundTrips = f.elapsed - f.pauses - c.silentSeconds - f.deviceTimes;
  std::printf("run %d: kind 2, mode 3 over USB: %s\n", run, f.updated ? "updated" : "FAILED");
  std::printf("  elapsed                    %8.3f s\n", f.elapsed);
  std::printf("  prescribed pauses          %8.3f s (the USB pause 3 s + 1 s, the stub's 1 s, ...)\n", f.pauses);
  std::printf("  silent time-outs           %8.3f s (%lld reads that ran out: the stub's start, the last start)\n",
              c.silentSeconds, c.silentReads);
  std::printf("  device times               %8.3f s (restart 50 ms, %zu sections burnt at 100 ms)\n", f.deviceTimes,
              f.sections);
  std::printf("  round trips                %8.3f s over %d loader frames\n", roundTrips, f.frames);
  if (f.frames > 0) std::printf("  overhead per block         %8.1f us\n", roundTrips * 1e6 / f.frames);
  // Medians: the last block of each section waits for the section's burn.
  const double exchangeUs = Median(c.frameExchangeUs);
  if (!c.frameExchangeUs.empty()) {
    std::printf("  loader frame exchange      %8.1f us median, Write to the answer's first byte (%zu frames; the Write %.1f us)\n",
                exchangeUs, c.frameExchangeUs.size(), Median(c.frameWriteUs));
  }
  if (bare.roundTripUs > 0) {
    std::printf("  bare libusb client         %8.1f us per block (%.1f before, %.1f after; the three OUT transfers %.1f us)\n",
                bare.roundTripUs, before.roundTripUs, after.roundTripUs, bare.writeUs);
    if (f.frames > 0) {
      std::printf("  program beyond the bare    %8.1f us per block (goal <= 100 us)\n",
                  roundTrips * 1e6 / f.frames - bare.roundTripUs);
    }
    if (exchangeUs > 0) {
      std::printf("  exchange beyond the bare   %8.1f us, median against median (%.1f us)\n", exchangeUs - bare.medianUs,
                  bare.medianUs);
    }
  } else {
    std::printf("  bare libusb client         did not run\n");
  }
  std::printf("  USB: %d IN packets with data, %d idle, %d OUT transfers (%lld bytes), %d discarded\n", f.usb.inPackets,
              f.usb.idlePackets, f.usb.outTransfers, f.usb.outBytes, f.usb.discarded);
  return f.updated;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  using namespace tavix;
  RegisterChannelClass(kPortUsb, [](const PortEnvironment&) { return std::unique_ptr<CChannel>(new CCountingUsbChannel); });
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
    allUpdated = RunOnce(run) && allUpdated;
  }
  std::filesystem::remove_all(dir);
  return allUpdated ? 0 : 1;
}
