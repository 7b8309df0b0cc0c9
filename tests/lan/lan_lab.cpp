// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/lan/lan_lab.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "lan/lan_layout.h"
#include "tests/support/netns.h"

namespace tavix::testing {
namespace {

int Bound(int type, std::uint16_t port) {
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  // Lets a later test bind the same TCP port while connections of an earlier one are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = MakeSocketAddress(kAnyAddress, port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<sim::CSimLanAdapter> StartAdapterIn(const std::string& deviceNetns, const std::string& backTo,
                                                    const sim::LanAdapterConfig& config) {
  auto adapter = std::make_unique<sim::CSimLanAdapter>(config);
  std::string error;
  // A socket belongs to the namespace its thread is in when it is created, so Start has to run
  // between the two moves.
  bool started = EnterNetns(deviceNetns) && adapter->Start(&error);
  // Going back comes before the look at started, so a failed start does not leave the caller in
  // the device's namespace.
  if (!EnterNetns(backTo)) {
    ADD_FAILURE() << "cannot return to " << backTo;
    return nullptr;
  }
  if (!started) {
    ADD_FAILURE() << "the adapter in " << deviceNetns << " did not start: " << error;
    return nullptr;
  }
  return adapter;
}

std::vector<std::uint8_t> GoodAnswer(const Ipv4Address& ip, const MacAddress& mac, const std::string& name,
                                     std::uint8_t hardwareType) {
  // Fields not set below, such as the gateway and the rest of a short name, stay zero.
  std::vector<std::uint8_t> a(lan::answer::kSize, 0);
  std::copy(lan::kAnswerMarker.begin(), lan::kAnswerMarker.end(), a.begin());
  std::copy(ip.begin(), ip.end(), a.begin() + lan::answer::kIp);
  std::copy(mac.begin(), mac.end(), a.begin() + lan::answer::kMac);
  a[lan::answer::kVersion] = '1';
  a[lan::answer::kVersion + 1] = '0';
  a[lan::answer::kVersion + 2] = '2';
  // A name of 16 or more characters fills the field without a terminator.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 16), a.begin() + lan::answer::kName);
  const std::uint8_t mask[] = {255, 255, 255, 0};
  std::copy(std::begin(mask), std::end(mask), a.begin() + lan::answer::kMask);
  a[lan::answer::kDhcp] = 0xFF;
  a[lan::answer::kHardwareType] = hardwareType;
  return a;
}

CScriptedAdapter::CScriptedAdapter(std::vector<Reply> replies, std::vector<std::uint8_t> streamBytes)
    : replies_(std::move(replies)), streamBytes_(std::move(streamBytes)) {
  service_ = Bound(SOCK_DGRAM, lan::kDiscoveryPort);
  if (!streamBytes_.empty()) listener_ = Bound(SOCK_STREAM, lan::kStreamPort);
  wake_ = eventfd(0, EFD_CLOEXEC);
  ok_ = service_ >= 0 && wake_ >= 0 && (streamBytes_.empty() || (listener_ >= 0 && listen(listener_, 4) == 0));
  // Opens every sender socket now, so that SocketFor only looks sockets up once Run uses it;
  // replies with the same port share one socket.
  for (const Reply& reply : replies_) ok_ = ok_ && SocketFor(reply.fromPort) >= 0;
  if (ok_) thread_ = std::thread([this] { Run(); });
}

CScriptedAdapter::~CScriptedAdapter() {
  if (thread_.joinable()) {
    // An eventfd takes an 8-byte integer, and a nonzero one makes it readable, which ends the poll
    // that has no timeout. The join must come before the closes, as Run still uses the
    // descriptors.
    std::uint64_t one = 1;
    ssize_t written = write(wake_, &one, sizeof one);
    (void)written;
    thread_.join();
  }
  for (int fd : {service_, listener_, wake_}) {
    if (fd >= 0) close(fd);
  }
  for (const auto& sender : senders_) {
    if (sender.second != service_) close(sender.second);
  }
}

int CScriptedAdapter::SocketFor(std::uint16_t port) {
  if (port == lan::kDiscoveryPort) return service_;
  for (const auto& sender : senders_) {
    if (sender.first == port) return sender.second;
  }
  int fd = Bound(SOCK_DGRAM, port);
  if (fd >= 0) senders_.emplace_back(port, fd);
  return fd;
}

void CScriptedAdapter::Run() {
  int connection = -1;
  for (;;) {
    // poll skips negative descriptors and reports no events for them, so a missing listener or
    // connection needs no special case.
    pollfd fds[] = {{wake_, POLLIN, 0}, {service_, POLLIN, 0}, {listener_, POLLIN, 0}, {connection, POLLIN, 0}};
    if (poll(fds, 4, -1) < 0) continue;
    if (fds[0].revents) break;
    if (fds[1].revents) {
      std::uint8_t data[2048];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      ssize_t n = recvfrom(service_, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n >= 8 && std::memcmp(data, lan::kQuestion.data(), 8) == 0) {
        // Counted before the replies go out, so a test that holds an answer already sees its
        // question in the count.
        ++questions_;
        for (const Reply& reply : replies_) {
          sendto(SocketFor(reply.fromPort), reply.data.data(), reply.data.size(), 0,
                 reinterpret_cast<const sockaddr*>(&from), sizeof from);
        }
      }
    }
    if (fds[2].revents) {
      int accepted = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (accepted >= 0) {
        if (connection >= 0) close(connection);
        connection = accepted;
        ++connections_;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        send(connection, streamBytes_.data(), streamBytes_.size(), MSG_NOSIGNAL);
        shutdown(connection, SHUT_WR);
      }
    }
    if (fds[3].revents && connection >= 0) {
      std::uint8_t data[4096];
      if (recv(connection, data, sizeof data, 0) <= 0) {
        close(connection);
        connection = -1;
      }
    }
  }
  if (connection >= 0) close(connection);
}

}  // namespace tavix::testing
