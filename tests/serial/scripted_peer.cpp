// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/serial/scripted_peer.h"
#include "tests/support/wire.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

namespace tavix::testing {
namespace {

// Longest wait for the bytes of one step; a step that does not get them gives up.
constexpr auto kStepTimeout = std::chrono::seconds(40);

// Two digits and a blank per byte, so {0x05, 0x10} gives "05 10 ". The trailing blank separates
// the dump from the word that follows it in the mismatch text.
std::string Hex(const Bytes& bytes) {
  std::ostringstream out;
  out << std::hex;
  for (std::uint8_t b : bytes) out << (b < 16 ? "0" : "") << int(b) << ' ';
  return out.str();
}

}  // namespace

// The thread starts inside the initializer list, so thread_ must stay the last member: Run uses
// the script, the flags, the mutex and the log at once. The device is held by reference and must
// outlive the peer.
CScriptedPeer::CScriptedPeer(const CPtyDevice& device, PeerScript script)
    : device_(device), script_(std::move(script)), thread_([this] { Run(); }) {}

CScriptedPeer::~CScriptedPeer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool CScriptedPeer::ReadSome(int timeoutMs) {
  pollfd p{device_.MasterFd(), POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return false;
  std::uint8_t buffer[256];
  ssize_t n = ::read(device_.MasterFd(), buffer, sizeof buffer);
  if (n <= 0) return false;
  // The lock covers only the append, not the poll or the read, so Finish and Mismatches never wait
  // for the line.
  std::lock_guard lock(mutex_);
  received_.insert(received_.end(), buffer, buffer + n);
  return true;
}

void CScriptedPeer::Run() {
  std::size_t consumed = 0;  // bytes of received_ the steps have taken
  for (std::size_t i = 0; i < script_.size() && !stop_; ++i) {
    const PeerStep& step = script_[i];
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        // Bytes beyond what this step expects stay in received_ for the next one. An empty expect
        // passes without any read.
        if (received_.size() - consumed >= step.expect.size()) break;
      }
      // Giving up leaves completed_ false, which is how Mismatches learns of it.
      if (stop_ || std::chrono::steady_clock::now() > deadline) return;
      ReadSome(50);
    }
    Bytes got;
    {
      std::lock_guard lock(mutex_);
      got.assign(received_.begin() + static_cast<std::ptrdiff_t>(consumed),
                 received_.begin() + static_cast<std::ptrdiff_t>(consumed + step.expect.size()));
      consumed += step.expect.size();
      // A wrong byte does not stop the script: the step has taken its count of bytes and still
      // replies, so later steps keep their place.
      if (got != step.expect) {
        mismatches_ += "step " + std::to_string(i) + ": expected " + Hex(step.expect) + "got " + Hex(got) + "\n";
      }
    }
    if (!step.reply.empty()) device_.Send(step.reply);
  }
  // The thread goes on reading after the last step, so that surplus bytes from the program also
  // reach the log.
  completed_ = true;
  while (!stop_) ReadSome(50);
}

Bytes CScriptedPeer::Finish(int quietMs) {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  // A script that gave up never sets completed_, so this loop then runs to its own deadline.
  while (!completed_ && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // No real size equals this value, so at least one quiet period is waited. With sizes 4, 6, 6 the
  // loop ends at the third look.
  std::size_t seen = static_cast<std::size_t>(-1);
  for (;;) {
    std::size_t now;
    {
      std::lock_guard lock(mutex_);
      now = received_.size();
    }
    if (now == seen) break;
    seen = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
  }
  stop_ = true;
  // Joined before the log is copied, so nothing can be added to it afterwards.
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  return received_;
}

std::string CScriptedPeer::Mismatches() const {
  std::lock_guard lock(mutex_);
  std::string text = mismatches_;
  if (!completed_) text += "script not completed\n";
  return text;
}

namespace device {

std::uint8_t Bcc(const Bytes& bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes) x = static_cast<std::uint8_t>(x ^ b);
  return x;
}

Bytes LineFrame(std::uint8_t service, const Bytes& body) {
  Bytes frame{service};
  for (std::uint8_t b : body) {
    frame.push_back(b);
    if (b == kDle) frame.push_back(kDle);
  }
  frame.push_back(kDle);
  frame.push_back(kEtx);
  // The check byte covers the service byte, the doubled DLEs and the closing DLE ETX, and is not
  // doubled itself. Service 0x01 with body {0x10} gives 01 10 10 10 03 and the check byte 0x12.
  frame.push_back(Bcc(frame));
  return frame;
}

PeerScript Exchange(const Bytes& requestOnLine, const Bytes& replyOnLine) {
  return {
      {{kStx}, {kDle}},
      {requestOnLine, {kDle, kStx}},
      {{kDle}, replyOnLine},
      {{kDle}, {}},
  };
}

Bytes ReadReply(std::uint32_t address, const Bytes& data) {
  // The address goes high byte first: 0x00083000 becomes 00 08 30 00. Bytes equal to DLE need no
  // care here, since LineFrame doubles them.
  Bytes body{0x55, 'R', static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
             static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  body.insert(body.end(), data.begin(), data.end());
  return LineFrame(0x01, body);
}

Bytes LoaderFrame(std::uint8_t code, std::uint32_t address, const Bytes& data) {
  Bytes frame{code, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
              static_cast<std::uint8_t>(address)};
  frame.insert(frame.end(), data.begin(), data.end());
  // Code, address and data all count, and the sum goes out high byte first. Code 0x80, address
  // 0x083000 and data {0xFF} add up to 0x1B7, sent as 01 B7. No byte is doubled in this frame.
  unsigned sum = 0;
  for (std::uint8_t b : frame) sum += b;
  frame.push_back(static_cast<std::uint8_t>((sum >> 8) & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
  return frame;
}

}  // namespace device
}  // namespace tavix::testing
