// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_update_preparation.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <semaphore>
#include <string_view>
#include <thread>

#include "cable/device.h"
#include "firmware/device_update.h"
#include "lan/lan_layout.h"
#include "transport/socket_errors.h"
#include "transport/socket_options.h"

namespace tavix {
namespace {

constexpr std::string_view kPreparation{"QV_LAN!C", 8};
// The local ports the datagram may leave from, the first free one.
constexpr std::uint16_t kFirstLocalPort = lan::kDiscoveryPort;
constexpr std::uint16_t kLastLocalPort = 40550;
// The adapter gets a moment before the socket goes.
constexpr int kAfterSendMs = 10;

// Closes the socket on every return path. A returned error code is evaluated before the destructor
// runs, so close cannot change it.
class CSocketScope {
 public:
  CSocketScope() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~CSocketScope() {
    if (fd_ >= 0) ::close(fd_);
  }
  CSocketScope(const CSocketScope&) = delete;
  CSocketScope& operator=(const CSocketScope&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Adapters updated side by side each take one of those ports for a moment; never more
// at once than there are, so the program itself never makes one of them find none free.
std::counting_semaphore<kLastLocalPort - kFirstLocalPort + 1>& PreparationPorts() {
  static std::counting_semaphore<kLastLocalPort - kFirstLocalPort + 1> ports(kLastLocalPort - kFirstLocalPort + 1);
  return ports;
}

class CPortSlot {
 public:
  CPortSlot() { PreparationPorts().acquire(); }
  ~CPortSlot() { PreparationPorts().release(); }
  CPortSlot(const CPortSlot&) = delete;
  CPortSlot& operator=(const CPortSlot&) = delete;
};

}  // namespace

int SendUpdatePreparation(const Ipv4Address& adapter) {
  const CPortSlot slot;
  CSocketScope socket;
  if (socket.Fd() < 0) return socket_error::Last();
  std::uint16_t port = kFirstLocalPort;
  for (;; ++port) {
    const sockaddr_in local = MakeSocketAddress(kAnyAddress, port);
    if (::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) break;
    const int error = socket_error::Last();
    if (error != socket_error::kAddressInUse || port == kLastLocalPort) return error;
  }
  const sockaddr_in to = MakeSocketAddress(adapter, lan::kDiscoveryPort);
  const ssize_t sent = ::sendto(socket.Fd(), kPreparation.data(), kPreparation.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent != static_cast<ssize_t>(kPreparation.size())) return sent < 0 ? socket_error::Last() : socket_error::kMessageSize;
  std::this_thread::sleep_for(std::chrono::milliseconds(kAfterSendMs));
  return 0;
}

int PrepareLanUpdate(const CDevice& device) { return SendUpdatePreparation(device.Record().port.ipAddress); }

}  // namespace tavix
