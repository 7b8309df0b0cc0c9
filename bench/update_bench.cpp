// SPDX-License-Identifier: GPL-3.0-or-later
// How long a full update takes against a simulated cable whose line runs at a real
// baud rate, compared with the time its bytes need on the wire and the pauses the
// protocol itself prescribes. Prints figures; a slow machine never makes it fail.
//
//   bench_update [--kind 2|4] [--baud 19200|115200] [--one-rate | --loader-rate]
//
// Default: both kinds at both rates, each once with the RAM loader at its own 19200 baud
// (as real cables do) and once with one rate on the line for the whole update
// (--one-rate alone: only those). The one-rate runs show what the program itself costs
// per exchange, since no slow loader line hides it:
//
//   overhead per exchange = (elapsed - wire time - prescribed times) / exchanges
//
// where an exchange is one answered turnaround (the program wrote, then an answer byte
// arrived), the wire time is every byte at 11 bits per character, and the prescribed
// times are the program's pauses, the settling pause of each close, reads that end in
// the time-out the protocol waits for, and what the simulated device takes by itself
// (restarting, starting its RAM loader, burning a section), taken from its trace. Where
// two of those overlap the time counts once.
//
// bench/README.md has the command for one figure and the figures measured so far.
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cable/cable_link.h"
#include "cable/device_list.h"
#include "cable/loader_frame.h"
#include "core/tavix_app.h"
#include "firmware/firmware_folder.h"
#include "session/program_parts.h"
#include "sim/fwgen/fwgen.h"
#include "sim/sim_cable.h"
#include "transport/com_channel.h"
#include "transport/exchange_trace.h"
#include "firmware/device_update.h"
#include "firmware/firmware_catalogue.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBitsPerCharacter = 11;  // start, 8 data, parity, stop
constexpr int kBareExchanges = 400;

// A stretch of time that has a reason: bytes on the wire, a prescribed pause or time-out,
// or the device busy by itself.
struct SSpan {
  Clock::time_point from;
  Clock::time_point to;
};

// Total time covered by spans, counting overlaps once, within [from, to].
double CoveredSeconds(std::vector<SSpan> spans, Clock::time_point from, Clock::time_point to) {
  std::sort(spans.begin(), spans.end(), [](const SSpan& a, const SSpan& b) { return a.from < b.from; });
  Clock::duration covered{};
  Clock::time_point reached = from;
  for (const SSpan& s : spans) {
    const Clock::time_point a = std::max(s.from, reached);
    const Clock::time_point b = std::min(s.to, to);
    if (b > a) {
      covered += b - a;
      reached = b;
    }
  }
  return std::chrono::duration<double>(covered).count();
}

// What crossed the line and what the program waited for, counted where the program hands
// bytes over and takes them.
struct SLineCount {
  unsigned portBaud = 0;
  unsigned loaderBaud = 0;
  long long bytesAtPortRate = 0;    // while the channel runs at the port's rate
  long long bytesAtLoaderRate = 0;  // while it runs in loader mode
  long long exchanges = 0;          // answered turnarounds
  double silentWaitSeconds = 0;     // reads that ended without a byte
  long long pausesMs = 0;           // pauses the program takes
  long long closes = 0;             // each with its settling pause
  double wireSeconds = 0;
  std::vector<SSpan> wire;          // each byte's time on the line, both ways
  std::vector<SSpan> prescribed;    // pauses, settling, time-outs of silent reads
  Clock::time_point outgoingFree{};
  Clock::time_point incomingFree{};
  bool lastWasWrite = false;
  // Where an exchange's overhead lies: how much later than its own wire time the answer
  // came (the pseudo-terminal both ways, the device, the program waking up), and how long
  // the program took from the last byte it read to the next byte it wrote, when no pause
  // or time-out lay between.
  std::vector<SSpan> answerWaits;  // from the end of the request on the wire to the answer
  std::vector<double> turnarounds;
  std::optional<Clock::time_point> lastReadEnd;
  void Reset(unsigned port, unsigned loader) {
    *this = SLineCount{};
    portBaud = port;
    loaderBaud = loader;
  }
};
SLineCount g_count;

// What the simulated device does by itself: restarting, starting the RAM loader, burning a
// section before it answers. Taken from its trace, which it writes from its own thread.
struct SDeviceTimes {
  std::mutex mutex;
  std::chrono::milliseconds burnTime{0};
  std::vector<SSpan> spans;
  std::optional<Clock::time_point> busySince;
  int sectionsBurnt = 0;
  void Reset(std::chrono::milliseconds burn) {
    std::lock_guard lock(mutex);
    burnTime = burn;
    spans.clear();
    busySince.reset();
    sectionsBurnt = 0;
  }
  void OnTrace(const std::string& line) {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex);
    if (line == "now running: boot loader" || line == "RAM loader starting") {
      busySince = now;
    } else if ((line == "boot loader greets" || line == "flash loader greets") && busySince) {
      spans.push_back({*busySince, now});
      busySince.reset();
    } else if (line.ends_with(", section burnt: ACK")) {
      spans.push_back({now - burnTime, now});
      ++sectionsBurnt;
    }
  }
};
SDeviceTimes g_device;

// The serial channel, counting. The program's own channel class does all the work.
class CCountingComChannel : public CComChannel {
 public:
  ReadResult Read(ReadDeadline deadline) override {
    const Clock::time_point start = Clock::now();
    const ReadResult got = CComChannel::Read(deadline);
    const Clock::time_point end = Clock::now();
    if (got.status == ReadStatus::kByte) {
      const Clock::duration c = CharacterTime();
      if (g_count.lastWasWrite) {
        ++g_count.exchanges;
        g_count.answerWaits.push_back({g_count.outgoingFree, end - c});
      }
      g_count.lastWasWrite = false;
      g_count.lastReadEnd = end;
      // The byte was on the line just before it was taken; bytes taken in a burst lie
      // one after the other.
      const Clock::time_point from = std::max(end - c, g_count.incomingFree);
      g_count.incomingFree = from + c;
      g_count.wire.push_back({from, from + c});
      Count(1);
    } else {
      g_count.silentWaitSeconds += std::chrono::duration<double>(end - start).count();
      g_count.lastReadEnd.reset();
      g_count.prescribed.push_back({start, std::min(end, deadline)});
    }
    return got;
  }
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    const Clock::time_point start = Clock::now();
    if (g_count.lastReadEnd) {
      g_count.turnarounds.push_back(std::chrono::duration<double>(start - *g_count.lastReadEnd).count());
      g_count.lastReadEnd.reset();
    }
    const bool written = CComChannel::Write(buffer, length);
    if (written && length > 0) {
      const Clock::time_point from = std::max(start, g_count.outgoingFree);
      g_count.outgoingFree = from + CharacterTime() * static_cast<long long>(length);
      g_count.wire.push_back({from, g_count.outgoingFree});
      g_count.lastWasWrite = true;
      Count(static_cast<long long>(length));
    }
    return written;
  }
  int Close() override {
    if (!IsOpen()) return CComChannel::Close();
    const int result = CComChannel::Close();
    // The settling pause is the last thing a close does.
    const Clock::time_point end = Clock::now();
    g_count.prescribed.push_back({end - std::chrono::milliseconds(com_channel::kCloseSettleMs), end});
    g_count.lastReadEnd.reset();
    ++g_count.closes;
    return result;
  }

 private:
  unsigned Rate() const { return GetLoaderMode() ? g_count.loaderBaud : g_count.portBaud; }
  Clock::duration CharacterTime() const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(kBitsPerCharacter) / std::max(1u, Rate())));
  }
  void Count(long long n) {
    (GetLoaderMode() ? g_count.bytesAtLoaderRate : g_count.bytesAtPortRate) += n;
    g_count.wireSeconds += static_cast<double>(n) * kBitsPerCharacter / std::max(1u, Rate());
  }
};

// Mean and median in milliseconds.
std::pair<double, double> MeanAndMedianMs(std::vector<double> values) {
  if (values.empty()) return {0, 0};
  double sum = 0;
  for (double v : values) sum += v;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return {sum * 1000.0 / static_cast<double>(values.size()), values[values.size() / 2] * 1000.0};
}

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
  unsigned loaderBaud;  // the RAM loader's line
};

struct SBareFigures {
  double meanMs = 0;
  double medianMs = 0;
  int exchanges = 0;
};

// The round trip of the simulated line itself: a client of two system calls per
// exchange (one write, one blocking read) writes configuration blocks to the held boot
// loader, frames of the size of the update's blocks, and waits for each ACK. What it
// takes beyond the wire time is the pseudo-terminal both ways, the simulated device and
// the machine; none of the program's channel or link code runs in it.
std::optional<SBareFigures> BareRoundTrip(int kind, unsigned baud, int exchanges) {
  sim::CableConfig config;
  config.kind = kind;
  config.baud = baud;
  sim::CSimCable cable(config);
  if (!cable.Start()) return std::nullopt;
  TheApp().SetSerialPorts(CSerialPortTable({{0, cable.DevicePath()}}, {}));
  CPortInfo port;
  port.portKind = kPortCom;
  port.comIndex = 0;
  port.baudRate = static_cast<std::int32_t>(baud);
  {
    // Only to reach the held boot loader.
    CCableLink link;
    if (!link.Attach(port) || !link.Restart() || !link.WaitForGreeting()) return std::nullopt;
    link.SendBootRequest();
    link.Close();
  }
  if (!cable.WaitForMode(sim::DeviceModeId::BootLoaderHeld, std::chrono::seconds(3))) return std::nullopt;
  const int fd = ::open(cable.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 20;  // a read gives up after 2 s
  ::tcsetattr(fd, TCSANOW, &raw);

  const double wire = 135.0 * kBitsPerCharacter / baud;  // the frame and its ACK
  std::vector<double> beyond;
  std::uint8_t data[128] = {};
  bool allAnswered = true;
  for (int i = 0; i < exchanges && allAnswered; ++i) {
    const std::vector<std::uint8_t> frame =
        BuildLoaderFrame(0x80, 0x3000 + static_cast<std::uint32_t>(i % 32) * 128, data);
    const Clock::time_point start = Clock::now();
    std::uint8_t answer = 0;
    allAnswered = ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size()) &&
                  ::read(fd, &answer, 1) == 1 && answer == 0x06;
    beyond.push_back(std::chrono::duration<double>(Clock::now() - start).count() - wire);
  }
  ::close(fd);
  cable.Stop();
  if (!allAnswered) return std::nullopt;
  const auto [mean, median] = MeanAndMedianMs(beyond);
  return SBareFigures{mean, median, exchanges};
}

// One mode-3 update of a simulated cable of `kind` whose line runs at `baud`, the RAM
// loader's at `loaderBaud`.
bool RunOnce(const SRun& run, const std::string& firmwareDir, std::optional<SBareFigures> bare) {
  sim::CableConfig config;
  config.kind = run.kind;
  config.version = 0x100;
  config.baud = run.baud;
  config.flashLoaderBaud = run.loaderBaud;
  // The cable already runs the file's boot loader: a plain update leaves it alone.
  sim::BootIdentity identity = sim::DefaultBootIdentity(run.kind);
  std::copy(fwgen::kDefaultBootIdentity.begin(), fwgen::kDefaultBootIdentity.end(), identity.begin() + 8);
  config.bootIdentity = identity;
  sim::CSimCable cable(config);
  cable.SetTrace([](const std::string& line) { g_device.OnTrace(line); });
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
  CDeviceListModel list(NewFirmwareCatalogue());
  CDevice prober;
  prober.Record().port = port;
  if (prober.Identify(list) != 1 || list.Count() != 1) {
    std::printf("kind %d at %u baud: the cable was not identified\n", run.kind, run.baud);
    return false;
  }
  CDevice& device = *list.DeviceAt(0);
  device.Link().SetPauseFunction([](int ms) {
    g_count.pausesMs += ms;
    const Clock::time_point now = Clock::now();
    g_count.prescribed.push_back({now, now + std::chrono::milliseconds(ms)});
    g_count.lastReadEnd.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  });

  g_count.Reset(run.baud, run.loaderBaud);
  g_device.Reset(config.sectionBurnTime);
  const double cpuBefore = ThreadCpuSeconds();
  const Clock::time_point start = Clock::now();
  const int result = UpdateDevice(device, kUpdatePlain).Succeeded() ? 1 : 0;
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ThreadCpuSeconds() - cpuBefore;

  const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(elapsed));

  std::vector<SSpan> deviceSpans;
  int sectionsBurnt = 0;
  {
    std::lock_guard lock(g_device.mutex);
    deviceSpans = g_device.spans;
    sectionsBurnt = g_device.sectionsBurnt;
  }
  double deviceSeconds = 0;
  for (const SSpan& s : deviceSpans) deviceSeconds += std::chrono::duration<double>(s.to - s.from).count();
  const double pauses = static_cast<double>(g_count.pausesMs) / 1000.0;
  const double settling = static_cast<double>(g_count.closes * com_channel::kCloseSettleMs) / 1000.0;
  const double prescribed = pauses + settling + g_count.silentWaitSeconds + deviceSeconds;
  std::vector<SSpan> all = g_count.wire;
  all.insert(all.end(), g_count.prescribed.begin(), g_count.prescribed.end());
  all.insert(all.end(), deviceSpans.begin(), deviceSpans.end());
  const double covered = CoveredSeconds(std::move(all), start, end);
  const double overhead = elapsed - covered;
  const double bound = g_count.wireSeconds + prescribed;

  std::printf("kind %d, port at %6u baud, RAM loader at %6u baud%s: %s\n", run.kind, run.baud, run.loaderBaud,
              run.baud == run.loaderBaud ? " (one rate)" : "", result == 1 ? "updated" : "UPDATE FAILED");
  std::printf("  bytes on the line      %8lld at the port's rate, %8lld at the loader's rate\n",
              g_count.bytesAtPortRate, g_count.bytesAtLoaderRate);
  std::printf("  elapsed                %9.3f s\n", elapsed);
  std::printf("  wire time (11 bit/char)%9.3f s\n", g_count.wireSeconds);
  std::printf("  prescribed times       %9.3f s (program pauses %.3f s, %lld closes settling %.3f s,\n"
              "                                     reads ending in silence %.3f s, the device by itself %.3f s\n"
              "                                     in %zu restarts and loader starts and %d section burns)\n",
              prescribed, pauses, g_count.closes, settling, g_count.silentWaitSeconds, deviceSeconds,
              deviceSpans.size() - static_cast<std::size_t>(sectionsBurnt), sectionsBurnt);
  std::printf("  elapsed / (wire + prescribed) %6.3f   (goal: at most 1.10)\n", elapsed / bound);
  std::printf("  overlaps counted once  %9.3f s covered by wire and prescribed times\n", covered);
  std::printf("  answered exchanges     %9lld\n", g_count.exchanges);
  std::printf("  overhead               %9.3f s = %.3f ms per exchange   (goal: under 0.1 ms)\n", overhead,
              g_count.exchanges > 0 ? overhead * 1000.0 / static_cast<double>(g_count.exchanges) : 0.0);
  // The device burning a section or restarting is not late.
  std::vector<double> answerDelays;
  for (const SSpan& wait : g_count.answerWaits) {
    if (wait.to <= wait.from) {
      answerDelays.push_back(0);
      continue;
    }
    const double busy = CoveredSeconds(deviceSpans, wait.from, wait.to);
    answerDelays.push_back(std::chrono::duration<double>(wait.to - wait.from).count() - busy);
  }
  const auto [delayMean, delayMedian] = MeanAndMedianMs(answerDelays);
  const auto [turnMean, turnMedian] = MeanAndMedianMs(g_count.turnarounds);
  std::printf("    answer later than its wire time   mean %.3f ms, median %.3f ms (%zu answers)\n", delayMean,
              delayMedian, answerDelays.size());
  std::printf("    program from a byte read to the next write  mean %.3f ms, median %.3f ms (%zu times)\n",
              turnMean, turnMedian, g_count.turnarounds.size());
  if (bare) {
    std::printf("  bare client's round trip beyond the wire: mean %.3f ms, median %.3f ms (%d exchanges)\n",
                bare->meanMs, bare->medianMs, bare->exchanges);
    std::printf("  overhead beyond the bare client's round trip %.3f ms per exchange\n",
                (g_count.exchanges > 0 ? overhead * 1000.0 / static_cast<double>(g_count.exchanges) : 0.0) -
                    bare->meanMs);
  }
  std::printf("  CPU of the update      %9.3f s\n", cpu);
  std::printf("  peak memory (process)  %9ld KiB\n", PeakRssKiB());
  std::fflush(stdout);
  cable.Stop();
  return result == 1;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  using namespace tavix;
  std::vector<int> kinds = {2, 4};
  std::vector<unsigned> bauds = {19200, 115200};
  bool loaderRate = true;
  bool oneRate = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
      kinds = {std::atoi(argv[++i])};
    } else if (std::strcmp(argv[i], "--baud") == 0 && i + 1 < argc) {
      bauds = {static_cast<unsigned>(std::atoi(argv[++i]))};
    } else if (std::strcmp(argv[i], "--one-rate") == 0) {
      loaderRate = false;
    } else if (std::strcmp(argv[i], "--loader-rate") == 0) {
      oneRate = false;
    } else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
      // Every channel the update makes records into the trace, as tavix-cli --trace does.
      std::string error;
      std::shared_ptr<CExchangeTrace> trace = CExchangeTrace::Create(argv[++i], &error);
      if (!trace) {
        std::fprintf(stderr, "bench_update: %s\n", error.c_str());
        return 2;
      }
      InstallExchangeTrace(std::move(trace));
    } else {
      std::fprintf(stderr, "usage: bench_update [--kind 2|4] [--baud 19200|115200] [--one-rate | --loader-rate] [--trace FILE]\n");
      return 2;
    }
  }
  if (!loaderRate && !oneRate) loaderRate = oneRate = true;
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
    for (unsigned baud : bauds) {
      if (loaderRate) {
        allUpdated = RunOnce({kind, baud, static_cast<unsigned>(com_channel::kLoaderModeBaud)}, options.outDir,
                             std::nullopt) &&
                     allUpdated;
      }
      // At the loader's own rate the run above already keeps one rate.
      if (oneRate && !(loaderRate && baud == static_cast<unsigned>(com_channel::kLoaderModeBaud))) {
        const std::optional<SBareFigures> bare = BareRoundTrip(kind, baud, kBareExchanges);
        if (!bare) std::printf("kind %d at %u baud: the bare client's exchanges failed\n", kind, baud);
        allUpdated = RunOnce({kind, baud, baud}, options.outDir, bare) && allUpdated;
      }
    }
  }
  std::filesystem::remove_all(dir);
  // Only an update that did not happen is a failure; slowness is a figure.
  return allUpdated ? 0 : 1;
}
