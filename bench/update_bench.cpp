// How long a full update takes against a simulated cable whose line runs at a real
// baud rate, compared with the time its bytes need on the wire and the pauses the
// protocol itself prescribes. Prints figures; a slow machine never makes it fail.
//
//   bench_update [--kind 2|4] [--baud 19200|115200]   (default: both kinds at both rates)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cable/device_list.h"
#include "core/tavix_app.h"
#include "firmware/firmware_folder.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "transport/com_channel.h"
#include "firmware/device_update.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBitsPerCharacter = 11;  // start, 8 data, parity, stop

// What crossed the line, counted where the program hands bytes over and takes them.
struct SLineCount {
  long long bytesAtPortRate = 0;    // while the channel runs at the port's rate
  long long bytesAtLoaderRate = 0;  // while it runs in loader mode (19200 baud)
  double silentWaitSeconds = 0;     // reads that ended without a byte
  long long pausesMs = 0;           // pauses the program takes
  void Reset() { *this = SLineCount{}; }
};
SLineCount g_count;

// The serial channel, counting. The program's own channel class does all the work.
class CCountingComChannel : public CComChannel {
 public:
  int ReadByte(std::uint8_t* byte) override {
    const Clock::time_point start = Clock::now();
    const int got = CComChannel::ReadByte(byte);
    if (got > 0) {
      Count(1);
    } else {
      g_count.silentWaitSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return got;
  }
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    const bool written = CComChannel::Write(buffer, length);
    if (written) Count(static_cast<long long>(length));
    return written;
  }

 private:
  void Count(long long n) {
    (GetLoaderMode() ? g_count.bytesAtLoaderRate : g_count.bytesAtPortRate) += n;
  }
};

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct SRun {
  int kind;
  unsigned baud;
};

// One mode-3 update of a simulated cable of `kind` whose line runs at `baud`.
bool RunOnce(const SRun& run, const std::string& firmwareDir) {
  sim::CableConfig config;
  config.kind = run.kind;
  config.version = 0x100;
  config.baud = run.baud;
  // The cable already runs the file's boot loader: a plain update leaves it alone.
  sim::BootIdentity identity = sim::DefaultBootIdentity(run.kind);
  std::copy(fwgen::kDefaultBootIdentity.begin(), fwgen::kDefaultBootIdentity.end(), identity.begin() + 8);
  config.bootIdentity = identity;
  sim::CSimCable cable(config);
  std::string error;
  if (!cable.Start(&error)) {
    std::printf("kind %d at %u baud: the simulator did not start: %s\n", run.kind, run.baud, error.c_str());
    return false;
  }
  TheApp().SetSerialPorts(CSerialPortTable({{0, cable.DevicePath()}}, {}));
  SetFirmwareDirectory(firmwareDir);

  CPortInfo port;
  port.portKind = kPortCom;
  port.comIndex = 0;
  port.baudRate = static_cast<std::int32_t>(run.baud);
  CDeviceListModel list;
  CDevice prober;
  prober.Record().port = port;
  if (prober.Identify(list) != 1 || list.Count() != 1) {
    std::printf("kind %d at %u baud: the cable was not identified\n", run.kind, run.baud);
    return false;
  }
  CDevice& device = *list.DeviceAt(0);
  device.Link().SetPauseFunction([](int ms) {
    g_count.pausesMs += ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });

  g_count.Reset();
  const double cpuBefore = ThreadCpuSeconds();
  const Clock::time_point start = Clock::now();
  const int result = UpdateDevice(device, 3).Succeeded() ? 1 : 0;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ThreadCpuSeconds() - cpuBefore;

  const double wire = static_cast<double>(g_count.bytesAtPortRate) * kBitsPerCharacter / run.baud +
                      static_cast<double>(g_count.bytesAtLoaderRate) * kBitsPerCharacter /
                          com_channel::kLoaderModeBaud;
  const double pauses = static_cast<double>(g_count.pausesMs) / 1000.0;
  const double prescribed = pauses + g_count.silentWaitSeconds;
  const double bound = wire + prescribed;
  std::printf("kind %d, port at %6u baud, loader at %d baud: %s\n", run.kind, run.baud, com_channel::kLoaderModeBaud,
              result == 1 ? "updated" : "UPDATE FAILED");
  std::printf("  bytes on the line      %8lld at the port's rate, %8lld at the loader's rate\n",
              g_count.bytesAtPortRate, g_count.bytesAtLoaderRate);
  std::printf("  elapsed                %9.2f s\n", elapsed);
  std::printf("  wire time (11 bit/char)%9.2f s\n", wire);
  std::printf("  prescribed pauses      %9.2f s (program pauses %.2f s, waits for silence %.2f s)\n", prescribed,
              pauses, g_count.silentWaitSeconds);
  std::printf("  elapsed / (wire + pauses) %6.3f   (goal: at most 1.10)\n", elapsed / bound);
  std::printf("  elapsed beyond that    %9.2f s\n", elapsed - bound);
  std::printf("  CPU of the update      %9.2f s\n", cpu);
  std::printf("  peak memory (process)  %9ld KiB\n", PeakRssKiB());
  std::fflush(stdout);
  cable.Stop();
  return result == 1;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  using namespace tavix;
  std::vector<int> kinds = {2, 4};
  std::vector<unsigned> bauds = {19200, 115200};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--kind") == 0) kinds = {std::atoi(argv[i + 1])};
    if (std::strcmp(argv[i], "--baud") == 0) bauds = {static_cast<unsigned>(std::atoi(argv[i + 1]))};
  }
  RegisterChannelClass(kPortCom, [](const PortEnvironment&) { return std::unique_ptr<CChannel>(new CCountingComChannel); });

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tavix-bench-update-" + std::to_string(::getpid()));
  fwgen::SFolderOptions options;
  options.outDir = (dir / "BS").string();
  for (int kind : kinds) options.kinds.push_back({kind, 0x123});
  std::string error;
  if (!fwgen::WriteFirmwareFolder(options, &error)) {
    std::printf("cannot write the firmware folder: %s\n", error.c_str());
    return 1;
  }
  bool allUpdated = true;
  for (int kind : kinds) {
    for (unsigned baud : bauds) allUpdated = RunOnce({kind, baud}, options.outDir) && allUpdated;
  }
  std::filesystem::remove_all(dir);
  // Only an update that did not happen is a failure; slowness is a figure.
  return allUpdated ? 0 : 1;
}
