// SPDX-License-Identifier: GPL-3.0-or-later
// What a LAN adapter sends back on the command stream (TCP port 64738): the stream is
// not framed on the way back, the LAN channel hands it to the cable link byte by byte.
// The target runs the real channel's reads over a real connection on loopback, inside a
// network namespace the target makes for itself at start. The cable link's exchanges
// on such bytes are command-reply's too, in memory and much faster; what only this
// target sees is the channel's stream reading (the end of the stream, short reads).
//
// One connection carries one input: the link opens and closes its channel for every
// exchange, and a connection each time (a dozen for an identity read) made the target
// crawl. The exchanges take the stream where the previous one left it.
//
// Input: byte 0 chooses the exchange, the rest is what the adapter sends on the
// connection before it closes its side.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "cable/cable_link.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/private_network.h"
#include "lan/lan_channel.h"
#include "lan/lan_layout.h"
#include "session/program_parts.h"

namespace tavix::fuzz {
namespace {

constexpr Ipv4Address kAdapter{127, 0, 0, 1};
// More than one exchange ever reads; what goes beyond is not sent, so the socket
// buffers always take the whole input at once.
constexpr std::size_t kLargestStream = 64 * 1024;

int g_listener = -1;

// The adapter's side: accepts the channel's connection as soon as it is made, sends
// the input and closes its sending side, so the channel reads the input and then the
// end of the stream (no waiting for a time-out).
class CFuzzedStreamChannel : public CLanChannel {
 public:
  explicit CFuzzedStreamChannel(std::span<const std::uint8_t> stream) : stream_(stream) {
    CPortInfo port = LanCandidatePort();
    port.ipAddress = kAdapter;
    SetPortInfo(port);
  }
  ~CFuzzedStreamChannel() override {
    CLanChannel::Close();
    CloseAdapterSide();
  }

  bool Open() override {
    if (connected_) return opened_;
    connected_ = true;
    const bool open = CLanChannel::Open();
    opened_ = open;
    CloseAdapterSide();
    adapter_ = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (adapter_ >= 0) {
      std::size_t sent = 0;
      while (sent < stream_.size()) {
        const ssize_t n = ::send(adapter_, stream_.data() + sent, stream_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(adapter_, SHUT_WR);
    }
    return open;
  }
  // The connection lasts for the whole input.
  int Close() override { return 1; }

 private:
  void CloseAdapterSide() {
    if (adapter_ >= 0) ::close(adapter_);
    adapter_ = -1;
  }

  std::span<const std::uint8_t> stream_;
  int adapter_ = -1;
  bool connected_ = false;  // Open ran once for this input
  bool opened_ = false;     // and what it gave
};

bool Listen(std::string* error) {
  g_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  int on = 1;
  ::setsockopt(g_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address = MakeSocketAddress(kAdapter, lan::kStreamPort);
  if (g_listener < 0 || ::bind(g_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(g_listener, 8) != 0) {
    *error = "cannot listen on the adapter's stream port";
    return false;
  }
  return true;
}

enum EExchange : std::uint8_t { kVersion, kHardwareType, kIdentity, kReceive, kExchangeCount };

}  // namespace
}  // namespace tavix::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavix::RegisterProgramParts();
  using namespace tavix::fuzz;
  QuietTheApplication();
  std::string error;
  if (!EnterPrivateNetwork(&error) || !Listen(&error)) {
    std::fprintf(stderr, "lan_stream: %s\n", error.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavix;
  using namespace tavix::fuzz;
  CInputHead head(std::span<const std::uint8_t>(data, size));
  const auto exchange = static_cast<EExchange>(head.Next() % kExchangeCount);
  std::span<const std::uint8_t> stream = head.Rest();
  if (stream.size() > kLargestStream) stream = stream.first(kLargestStream);

  CCableLink link;
  link.SetPauseFunction([](int) {});
  link.Attach(std::make_unique<CFuzzedStreamChannel>(stream));
  switch (exchange) {
    case kVersion: {
      int version = 0;
      bool extended = false;
      Use(link.QueryVersion(&version, &extended));
      Use(version);
      break;
    }
    case kHardwareType: Use(link.ReadHardwareType()); break;
    case kIdentity: {
      std::array<std::uint8_t, link::kConfigImageSize> image{};
      std::array<std::uint8_t, link::kBootIdentitySize> boot{};
      Use(link.ReadIdentity(image, boot));
      Use(image.back());
      break;
    }
    case kReceive: {
      COpenLink open(link);
      std::array<std::uint8_t, link::kReplyBufferSize> reply{};
      Use(link.ReceiveFrame(reply));
      break;
    }
    case kExchangeCount: break;
  }
  return 0;
}
