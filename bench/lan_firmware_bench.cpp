// SPDX-License-Identifier: GPL-3.0-or-later
// How long the LAN adapters' firmware takes: a full emergency transfer (about 3,900
// block exchanges over broadcast datagrams) and a full update of a kind-5 adapter
// (stub and RAM loader over the stream, the flash over datagrams), each beside its
// floor: the number of round trips times the lab's measured datagram round trip, plus
// the waits the protocols prescribe.
//
// Everything runs in a namespace lab that the benchmark makes with scripts/netns.sh and
// removes again (a PC and one adapter on a private segment), so nothing leaves this
// machine. Needs root; without it a line says so and the exit code is 0. Prints
// figures; a slow machine never makes it fail.
//
//   bench_lan_firmware [--rounds N]   (default 3)
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/namespace_lab.h"
#include "bench/quiet_progress.h"
#include "cable/device.h"
#include "cable/link_protocol.h"
#include "firmware/firmware_catalogue.h"
#include "firmware/burn_layout.h"
#include "core/tavix_app.h"
#include "firmware/firmware_folder.h"
#include "lan/emergency_frame.h"
#include "lan/emergency_layout.h"
#include "lan/lan_answer.h"
#include "lan/lan_channel.h"
#include "lan/lan_discovery.h"
#include "session/emergency_command.h"
#include "session/program_parts.h"
#include "session/update_session.h"
#include "sim/fwgen/fwgen.h"
#include "sim/lan/sim_lan_adapter.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kImageVersion = 0x172;
constexpr std::uint16_t kEchoPort = 47000;
constexpr int kEchoRounds = 2000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using bench::CNamespaceLab;

int UdpSocket(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(port);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any);
  timeval wait{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

// The median round trip of a 140-byte datagram from the PC to the adapter's namespace
// and back, answered by a plain echo there: to the adapter's address (the update's
// datagram mode) or by broadcast (the emergency loader's).
double MeasureRoundTripMs(CNamespaceLab& lab, const Ipv4Address& device, bool broadcast) {
  if (!lab.Enter(lab.Device(1))) return 0;
  const int echo = UdpSocket(kEchoPort);
  if (!lab.Enter(lab.Pc())) return 0;
  std::atomic<bool> stop{false};
  std::thread echoer([&] {
    std::uint8_t buffer[256];
    while (!stop) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = ::recvfrom(echo, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n > 0) ::sendto(echo, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
    }
  });
  const int pc = UdpSocket(0);
  int on = 1;
  ::setsockopt(pc, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kEchoPort);
  if (broadcast) {
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  } else {
    std::memcpy(&to.sin_addr, device.data(), 4);
  }
  std::vector<double> trips;
  std::uint8_t datagram[140] = {};
  std::uint8_t back[256];
  for (int i = 0; i < kEchoRounds; ++i) {
    const Clock::time_point start = Clock::now();
    ::sendto(pc, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (::recv(pc, back, sizeof back, 0) > 0) trips.push_back(Ms(Clock::now() - start));
  }
  stop = true;
  ::sendto(pc, datagram, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  echoer.join();
  ::close(pc);
  ::close(echo);
  std::sort(trips.begin(), trips.end());
  return trips.empty() ? 0 : trips[trips.size() / 2];
}

// A client with nothing but the sockets: the same block writes to the adapter's
// emergency port by broadcast, one sendto and one recv each. What any program pays
// against this simulated adapter on this machine.
double BareBlockWritesMs(int blocks) {
  const int fd = UdpSocket(emergency::kCommandPort);
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(emergency::kAdapterPort);
  to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  std::uint8_t block[128] = {};
  std::uint8_t back[256];
  const Clock::time_point start = Clock::now();
  std::uint32_t offset = emergency::kFirstSentBlock;
  for (int i = 0; i < blocks; ++i, offset += 128) {
    std::vector<std::uint8_t> datagram(emergency::kPrefix.begin(), emergency::kPrefix.end());
    const std::vector<std::uint8_t> frame = emergency::BuildRequestFrame(emergency::kCommandWriteBlock,
                                                                         offset % emergency::kLargeImageSize, block);
    datagram.insert(datagram.end(), frame.begin(), frame.end());
    ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (::recv(fd, back, sizeof back, 0) <= 0) break;
  }
  const double elapsed = Ms(Clock::now() - start);
  ::close(fd);
  return elapsed;
}

class CSilentMessages : public IMessageSink {
 public:
  MsgResult Show(const MessageBoxRequest&) override { return MsgResult::kOk; }
};

std::unique_ptr<sim::CSimLanAdapter> StartAdapter(CNamespaceLab& lab, const sim::LanAdapterConfig& config) {
  auto adapter = std::make_unique<sim::CSimLanAdapter>(config);
  std::string error;
  const bool started = lab.Enter(lab.Device(1)) && adapter->Start(&error);
  if (!lab.Enter(lab.Pc()) || !started) {
    std::printf("bench_lan_firmware: the adapter did not start: %s\n", error.c_str());
    return nullptr;
  }
  return adapter;
}

void PrintRow(const char* what, double elapsedMs, int roundTrips, double rttMs, double prescribedMs) {
  const double floor = roundTrips * rttMs + prescribedMs;
  std::printf("%-22s %10.0f %8d %9.3f %11.0f %9.0f %+8.1f %%\n", what, elapsedMs, roundTrips, rttMs, prescribedMs,
              floor, floor > 0 ? 100.0 * (elapsedMs - floor) / floor : 0.0);
  std::fflush(stdout);
}

int Run(int rounds) {
  if (::geteuid() != 0) {
    std::printf("bench_lan_firmware: needs root to make its namespace lab (ip netns); nothing measured\n");
    return 0;
  }
  CNamespaceLab lab("bench_lan_firmware", 1);
  if (!lab.Ready() || !lab.Enter(lab.Pc())) {
    std::printf("bench_lan_firmware: could not make the namespace lab with %s; nothing measured\n",
                lab.Script().c_str());
    return 0;
  }
  char folderTemplate[] = "/tmp/tavix-bench-fw.XXXXXX";
  const char* folder = ::mkdtemp(folderTemplate);
  fwgen::SFolderOptions options;
  options.outDir = std::string(folder ? folder : "/tmp") + "/BS";
  options.kinds = {{5, kImageVersion}};
  std::string error;
  if (!folder || !fwgen::WriteFirmwareFolder(options, &error)) {
    std::printf("bench_lan_firmware: no firmware folder: %s\n", error.c_str());
    return 1;
  }
  SetFirmwareDirectory(options.outDir);
  CSilentMessages messages;
  TheApp().SetMessageSink(&messages);
  bench::CQuietBar progress;

  Ipv4Address device{};
  {
    auto probe = StartAdapter(lab, sim::LanAdapterConfig{});
    if (!probe) return 1;
    const auto address = probe->Settings().address;
    std::copy(address.begin(), address.end(), device.begin());
  }
  const double rtt = MeasureRoundTripMs(lab, device, false);
  const double broadcastRtt = MeasureRoundTripMs(lab, device, true);
  std::printf("LAN firmware, %d rounds each; datagram round trip in the lab (median of %d): %.3f ms to the\n"
              "adapter's address, %.3f ms by broadcast\n",
              rounds, kEchoRounds, rtt, broadcastRtt);
  std::printf("%-22s %10s %8s %9s %11s %9s %10s\n", "", "elapsed ms", "trips", "trip ms", "prescribed", "floor ms",
              "over floor");

  for (int round = 0; round < rounds; ++round) {
    sim::LanAdapterConfig broken;
    broken.kind = 5;
    broken.emergency = sim::EmergencyCondition::kErased;
    auto adapter = StartAdapter(lab, broken);
    if (!adapter) return 1;
    const double bare = BareBlockWritesMs(3904);
    std::printf("%-22s %10.0f %8d %9.3f   (a bare client's block writes to the same adapter)\n", "  bare client", bare,
                3904, bare / 3904);
    const Clock::time_point start = Clock::now();
    const EmergencyOutcome outcome = RunEmergencyLoader(false, progress);
    const double elapsed = Ms(Clock::now() - start);
    if (!outcome.succeeded) std::printf("bench_lan_firmware: the emergency transfer failed\n");
    // The presence question, the type code read, every block, the start.
    const int trips = 1 + 1 + outcome.blocks + 1;
    PrintRow("emergency transfer", elapsed, trips, broadcastRtt, emergency::kAfterReadAckMs);
    // The echo's round trip leaves out what the simulated adapter takes for each block;
    // the bare client's includes it, so this floor is the one any program meets here.
    const double adapterFloor = trips * bare / 3904 + emergency::kAfterReadAckMs;
    std::printf("%-22s %10.0f ms with the bare client's round trip: %.3f x (goal <= 1.10 x), %.1f us per block "
                "beyond it\n",
                "  floor", adapterFloor, elapsed / adapterFloor, 1000.0 * (elapsed - adapterFloor) / trips);
  }

  for (int round = 0; round < rounds; ++round) {
    sim::LanAdapterConfig config;
    config.kind = 5;
    config.version = 0x100;
    auto adapter = StartAdapter(lab, config);
    if (!adapter) return 1;
    std::vector<LanAnswer> answers;
    QueryLanAnswers(&answers);
    if (answers.empty()) {
      std::printf("bench_lan_firmware: the adapter did not answer\n");
      return 1;
    }
    const SDeviceIdentity found = TakeLanAnswer(answers.front(), LanCandidatePort());
    auto listed = std::make_unique<CDevice>(found, CFirmwareCatalogue().OfferFor(found.firmwareKind));
    const sim::CableStats before = adapter->CommandProcessor().Stats();
    const Clock::time_point start = Clock::now();
    const UpdateOutcome outcome = RunDeviceUpdate(*listed, kUpdatePlain, progress);
    const double elapsed = Ms(Clock::now() - start);
    if (!outcome.Succeeded()) std::printf("bench_lan_firmware: the update failed\n");
    const sim::CableStats after = adapter->CommandProcessor().Stats();
    // Every loader frame is one exchange, the restart and greetings a few more.
    const int trips = after.loaderFrames - before.loaderFrames + 4;
    // The program's pauses (before the stub starts, around the boot request, after 'n'),
    // and the device's as the simulator plays them: its restart (50 ms), the RAM
    // loader's greeting (200 ms) and the burn of each section (100 ms).
    const double sections = static_cast<double>(adapter->CommandProcessor().Burn().sections.size());
    const double prescribed = burn::kStubStartDelayMs + link::kBootRequestLeadMs + link::kBootRequestTrailMs +
                              burn::kRamLoaderGoPauseMs + 50 + 200 + sections * 100;
    PrintRow("kind-5 update", elapsed, trips, rtt, prescribed);
    std::printf("%-22s %10.3f ms per exchange beyond the floor (the simulated adapter's command processor\n"
                "%-22s is a simulated cable behind a pseudo-terminal: every exchange crosses it twice)\n",
                "", (elapsed - trips * rtt - prescribed) / trips, "");
  }
  lab.Remove();
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  int rounds = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  return tavix::Run(rounds);
}
