// SPDX-License-Identifier: GPL-3.0-or-later
// 'R' block reads per second over a pseudo-terminal against a simulated cable that
// paces its line at a real baud rate, beside the limit the wire sets: every byte that
// crosses the line, both ways, at 11 bits per character. Prints figures only.
//
//   bench_link_read [--reads N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "cable/cable_link.h"
#include "core/tavix_app.h"
#include "session/program_parts.h"
#include "sim/sim_cable.h"
#include "transport/com_channel.h"

namespace tavix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBitsPerCharacter = 11.0;  // start, 8 data, parity, stop

// The program's serial channel, counting the bytes that cross the line.
class CByteCountingChannel : public CComChannel {
 public:
  long long bytes = 0;
  ReadResult Read(ReadDeadline deadline) override {
    const ReadResult got = CComChannel::Read(deadline);
    if (got.status == ReadStatus::kByte) ++bytes;
    return got;
  }
  bool Write(const std::uint8_t* buffer, std::size_t length) override {
    bool written = CComChannel::Write(buffer, length);
    if (written) bytes += static_cast<long long>(length);
    return written;
  }
};

int Run(unsigned baud, int reads) {
  sim::CableConfig config;
  config.kind = 2;
  config.version = 0x105;
  config.baud = baud;
  sim::CSimCable cable(config);
  std::string error;
  if (!cable.Start(&error)) {
    std::fprintf(stderr, "bench_link_read: cannot start the simulated cable: %s\n", error.c_str());
    return 1;
  }
  TheApp().SetSerialPorts(CSerialPortTable({{0, cable.DevicePath()}}, {}));
  CPortInfo port;
  port.portKind = kPortCom;
  port.comIndex = 0;
  port.baudRate = static_cast<std::int32_t>(baud);

  auto owned = std::make_unique<CByteCountingChannel>();
  CByteCountingChannel* channel = owned.get();
  channel->SetPortInfo(port);
  CCableLink link;
  link.Attach(std::move(owned));
  if (!link.Open()) {
    std::fprintf(stderr, "bench_link_read: cannot open %s\n", cable.DevicePath().c_str());
    return 1;
  }
  std::uint8_t block[link::kConfigBlockSize];
  int good = 0;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < reads; ++i) {
    std::uint32_t address = 0x3000 + static_cast<std::uint32_t>(i % 32) * 0x80;
    if (link.ReadConfigBlock(address, block)) ++good;
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  link.Close();

  const double wire = static_cast<double>(channel->bytes) * kBitsPerCharacter / baud;
  std::printf("%7u baud: %d/%d reads in %.3f s = %6.2f reads/s; wire limit %.3f s = %6.2f reads/s; "
              "elapsed/wire %.3f; %.1f bytes per read\n",
              baud, good, reads, elapsed, good / elapsed, wire, good / wire, elapsed / wire,
              static_cast<double>(channel->bytes) / reads);
  return good == reads ? 0 : 1;
}

}  // namespace
}  // namespace tavix

int main(int argc, char** argv) {
  tavix::RegisterProgramParts();
  int reads = 40;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--reads") == 0 && i + 1 < argc) {
      reads = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_link_read [--reads N]\n");
      return 2;
    }
  }
  int failures = 0;
  for (unsigned baud : {19200u, 115200u}) failures += tavix::Run(baud, reads);
  return failures == 0 ? 0 : 1;
}
