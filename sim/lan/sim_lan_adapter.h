// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One simulated LAN adapter (kind 5 or 6), usable in-process. It serves the network
// namespace of the thread that starts it:
//
//   UDP 40501  the question "QV_LAN??" (answered to the sender, or by broadcast to the
//              sender's port), settings requests for its own hardware address, the
//              factory reset;
//   TCP 64738  the cable protocol in length-prefixed records, one connection at a time;
//   UDP 292    the cable protocol in "EgrEt!" datagrams (answers go back unframed).
//
// The cable protocol itself is played by a simulated cable (sim/sim_cable.h) that
// runs as the adapter's command processor, so identity, memory, restart and loader
// behave as on every simulated cable.
//
//   tavix::testing::EnterNetns(lab.Device(1));   // or run inside `ip netns exec`
//   tavix::sim::LanAdapterConfig config;
//   config.kind = 5;
//   tavix::sim::CSimLanAdapter adapter(config);
//   if (!adapter.Start(&error)) ...;
//   ... discovery from the PC's namespace ...
//   adapter.Settings();   // what the last settings request left
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/lan/adapter_net_state.h"
#include "sim/lan/lan_adapter_config.h"
#include "sim/sim_cable.h"

namespace tavix::sim {

struct LanAdapterStats {
  int questions = 0;          // "QV_LAN??" heard
  int answersSent = 0;
  int settingsTaken = 0;
  int requestsIgnored = 0;    // settings for another adapter, wrong check, or not taken
  int factoryResets = 0;
  int streamConnections = 0;
  int streamRecords = 0;
  int brokenStreams = 0;      // connections dropped for a record too long to be one
  int commandDatagrams = 0;   // "EgrEt!" datagrams passed to the command processor
  int setipDatagrams = 0;     // "EgrEt!setip..." heard (not played here)
  int strayDatagrams = 0;     // datagrams on the service or datagram port that mean nothing
  int preparations = 0;       // "QV_LAN!C" heard (the kind-6 update's preparation)
  int loaderDatagrams = 0;    // answers of the RAM loader sent to the PC named in its parameters
  int answerDatagrams = 0;    // answers sent back to the sender of the last command datagram
  int ignoredWhileBroken = 0; // datagrams and connections left unanswered in the emergency state
};

class CSimLanAdapter {
 public:
  explicit CSimLanAdapter(LanAdapterConfig config);
  ~CSimLanAdapter();
  CSimLanAdapter(const CSimLanAdapter&) = delete;
  CSimLanAdapter& operator=(const CSimLanAdapter&) = delete;

  // Takes the namespace's interface for what the configuration leaves open, binds the
  // ports and starts serving. False with a reason when a port is taken, no interface
  // fits, or the configuration is invalid.
  bool Start(std::string* error = nullptr);
  // Stops serving and frees the ports. Safe to call twice.
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

  const LanAdapterConfig& Config() const { return config_; }
  const AdapterFacts& Facts() const { return facts_; }
  AdapterNetState Settings() const;
  LanAdapterStats Stats() const;
  // The answer the adapter would give now.
  std::vector<std::uint8_t> CurrentAnswer() const;
  // The command processor, for its memory, mode, statistics and faults.
  CSimCable& CommandProcessor() { return *processor_; }
  // The emergency state (port 291) and what it went through.
  const CEmergencyState& Emergency() const { return *emergency_; }
  // The version the adapter reports now: its firmware's after an update or a transfer.
  unsigned CurrentVersion() const;

  // One line per event; set before Start.
  void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }
  // Lines like "kind 6 EGRET 1.00 198.18.0.2 02:00:00:01:00:01".
  std::string Describe() const;

 private:
  class CServer;

  bool ResolveNetwork(std::string* error);
  void Trace(const std::string& text) const;

  LanAdapterConfig config_;
  AdapterFacts facts_;
  mutable std::mutex mutex_;
  AdapterNetState state_;
  LanAdapterStats stats_;
  std::unique_ptr<CSimCable> processor_;
  std::unique_ptr<CEmergencyState> emergency_;
  std::unique_ptr<CServer> server_;
  std::function<void(const std::string&)> trace_;
  std::thread thread_;
};

}  // namespace tavix::sim
