// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LAN adapters for tests that run in a namespace lab (tests/support/netns.h): the
// simulated adapter started inside a device's namespace, and a scripted adapter that
// answers with whatever bytes a test gives it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/tavix_app.h"
#include "sim/lan/sim_lan_adapter.h"
#include "transport/ipv4.h"

namespace tavix::testing {

// Starts an adapter whose sockets live in deviceNetns, then moves the calling thread
// back to backTo. Null (with a test failure) when it did not start.
std::unique_ptr<sim::CSimLanAdapter> StartAdapterIn(const std::string& deviceNetns, const std::string& backTo,
                                                    const sim::LanAdapterConfig& config);

// A well-formed answer of 122 bytes, as a test's starting point.
std::vector<std::uint8_t> GoodAnswer(const Ipv4Address& ip, const MacAddress& mac, const std::string& name,
                                     std::uint8_t hardwareType = 0xFB);

// Plays an adapter with plain sockets in the namespace of the thread that makes it:
// every question "QV_LAN??" on UDP 40501 is answered with the given datagrams, each
// from its own source port. With streamBytes, TCP port 64738 takes connections, sends
// them these bytes and then ends its side of the stream; without, connections are
// refused.
class CScriptedAdapter {
 public:
  struct Reply {
    std::vector<std::uint8_t> data;
    std::uint16_t fromPort = 40501;
  };

  CScriptedAdapter(std::vector<Reply> replies, std::vector<std::uint8_t> streamBytes);
  ~CScriptedAdapter();
  CScriptedAdapter(const CScriptedAdapter&) = delete;
  CScriptedAdapter& operator=(const CScriptedAdapter&) = delete;

  bool Ok() const { return ok_; }
  int QuestionsHeard() const { return questions_.load(); }
  int Connections() const { return connections_.load(); }

 private:
  void Run();
  int SocketFor(std::uint16_t port);

  std::vector<Reply> replies_;
  std::vector<std::uint8_t> streamBytes_;
  int service_ = -1;
  int listener_ = -1;
  int wake_ = -1;
  std::vector<std::pair<std::uint16_t, int>> senders_;
  bool ok_ = false;
  std::atomic<int> questions_{0};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace tavix::testing
