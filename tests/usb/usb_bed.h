// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A USB cable in a umockdev test bed, served by this process on its own thread: either
// a scripted one, whose IN packets the test writes down exactly and whose OUT
// transfers it records, or a simulated cable model (sim::CUsbSimCable).
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "sim/usb/urb_server.h"
#include "sim/usb/usb_pipes.h"
#include "sim/usb/usb_testbed.h"

namespace tavix::testing {

using Bytes = std::vector<std::uint8_t>;

class CScriptedUsbPipes : public sim::IUsbPipes {
 public:
  // The next IN packets' payloads, one packet each (the server adds the status bytes);
  // an empty one is a packet of the status bytes alone.
  void QueuePackets(const std::vector<Bytes>& payloads);
  // Every OUT transfer, as it came.
  std::vector<Bytes> OutTransfers() const;
  // Waits until the queue is taken; false after the limit.
  bool WaitUntilDelivered(std::chrono::milliseconds limit) const;

  bool TakeInPayload(Bytes* payload, std::size_t room) override;
  void PutOut(const std::uint8_t* data, std::size_t length) override;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable taken_;
  std::deque<Bytes> in_;
  std::vector<Bytes> out_;
};

// The scripted cable on the bus.
class CScriptedUsbCable {
 public:
  CScriptedUsbCable();
  ~CScriptedUsbCable() { bed_.Stop(); }
  CScriptedUsbPipes& Pipes() { return pipes_; }
  sim::CUrbServer& Server() { return server_; }
  sim::CUsbTestbed& Bed() { return bed_; }

 private:
  CScriptedUsbPipes pipes_;
  sim::CUrbServer server_{pipes_};
  sim::CUsbTestbed bed_;
};

// The environment a child process needs to see the bed at `root`.
std::vector<std::pair<std::string, std::string>> BedEnvironment(const std::string& root);

}  // namespace tavix::testing
