// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cable played by a script on the master side of a pseudo-terminal: each step
// waits for the bytes it expects, then sends its reply. Everything received is
// logged, so a test can compare the whole line with what the protocol demands.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/serial/pty_device.h"

namespace tavix::testing {

using Bytes = std::vector<std::uint8_t>;

struct PeerStep {
  Bytes expect;  // waited for, in this order; empty: reply at once
  Bytes reply;
};
using PeerScript = std::vector<PeerStep>;

class CScriptedPeer {
 public:
  CScriptedPeer(const CPtyDevice& device, PeerScript script);
  ~CScriptedPeer();
  CScriptedPeer(const CScriptedPeer&) = delete;
  CScriptedPeer& operator=(const CScriptedPeer&) = delete;

  // Stops after the line has been quiet for quietMs past the end of the script and
  // returns every byte the peer received.
  Bytes Finish(int quietMs = 300);
  // Steps that did not get the bytes they expected ("" when all did).
  std::string Mismatches() const;
  bool CompletedScript() const { return completed_.load(); }

 private:
  void Run();
  bool ReadSome(int timeoutMs);

  const CPtyDevice& device_;
  PeerScript script_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> completed_{false};
  mutable std::mutex mutex_;
  Bytes received_;
  std::string mismatches_;
  std::thread thread_;
};

// The device's side of the command protocol, written here on its own so that a
// fault in the program's framing cannot hide behind shared code.
namespace device {
std::uint8_t Bcc(const Bytes& bytes);
// A frame as it goes on the line: service byte, body with doubled DLEs, DLE ETX, BCC.
Bytes LineFrame(std::uint8_t service, const Bytes& body);
// The steps of one command: handshake, request acknowledged, reply sent and acknowledged.
PeerScript Exchange(const Bytes& requestOnLine, const Bytes& replyOnLine);
// The reply to an 'R' of address with the given 128 bytes.
Bytes ReadReply(std::uint32_t address, const Bytes& data);
// A loader frame: code, 24-bit address, data, 16-bit sum.
Bytes LoaderFrame(std::uint8_t code, std::uint32_t address, const Bytes& data);
}  // namespace device

}  // namespace tavix::testing
