// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/emergency_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "lan/emergency_layout.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

using namespace emergency;
using Clock = std::chrono::steady_clock;

}  // namespace

CEmergencyListener::CEmergencyListener() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CEmergencyListener::~CEmergencyListener() {
  Stop();
  if (wake_ >= 0) ::close(wake_);
}

bool CEmergencyListener::Start(std::function<void()> found) {
  // A thread that has finished stays joinable until Stop joins it, so a second Start is also
  // refused after an answer came.
  if (thread_.joinable()) return false;
  thread_ = std::thread([this, found = std::move(found)] {
    if (Listen(std::nullopt) && found) found();
  });
  return true;
}

void CEmergencyListener::Stop() {
  // The flag is set before the event, so a woken Wait finds it. The event is never read back and
  // stays signalled, which ends later waits too. Call this from another thread than the listening
  // one, because it joins that thread.
  stop_ = true;
  if (wake_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
}

int CEmergencyListener::Wait(int socket, int ms) const {
  std::array<pollfd, 2> fds{{{wake_, POLLIN, 0}, {socket, POLLIN, 0}}};
  // The event comes first in the array so that a count of 1 leaves just the socket out.
  const nfds_t count = socket >= 0 ? 2 : 1;
  for (;;) {
    if (stop_) return -1;
    const int ready = ::poll(fds.data(), count, std::max(ms, 0));
    if (ready < 0 && errno == EINTR) continue;
    if (stop_ || (ready > 0 && fds[0].revents != 0)) return -1;
    if (ready < 0) return -1;
    return ready > 0 ? 1 : 0;
  }
}

bool CEmergencyListener::Listen(std::optional<std::chrono::milliseconds> limit) {
  const Clock::time_point deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
  auto remainingMs = [&](int most) {
    if (!limit) return most;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, most));
  };
  auto finish = [&](bool found) {
    ended_ = true;
    return found;
  };

  CUDPSocket socket;
  // Another listener may hold the port: wait until it is free again.
  while (!socket.Open(1, 0, kListenerPort)) {
    if (Wait(-1, remainingMs(kListenerRetryMs)) < 0) return finish(false);
    if (limit && Clock::now() >= deadline) return finish(false);
  }
  socket.SetSendTimeout(kListenerSendTimeoutMs);
  socket.SetReceiveTimeout(kListenerReceiveTimeoutMs);
  const auto* question = reinterpret_cast<const std::uint8_t*>(kPresenceQuestion.data());
  std::array<std::uint8_t, kListenerReadSize> answer{};
  constexpr std::chrono::milliseconds kReceiveTimeout{kListenerReceiveTimeoutMs};
  std::optional<Clock::time_point> lastAsked;
  bool heardSinceAsked = false;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (limit && now >= deadline) return finish(false);
    // The question goes out again when the receive time-out passed, or when a datagram
    // that is no answer came, but then no sooner than the least gap: a peer that keeps
    // sending such datagrams would otherwise turn each into a broadcast.
    if (!lastAsked || now - *lastAsked >= kReceiveTimeout ||
        (heardSinceAsked && now - *lastAsked >= kListenerLeastQuestionGap)) {
      // Without a network the broadcast fails; the listener waits all the same.
      socket.SendBroadcast(kAdapterPort, question, kPresenceQuestion.size());
      lastAsked = now;
      heardSinceAsked = false;
    }
    const Clock::time_point askAgain = *lastAsked + (heardSinceAsked ? kListenerLeastQuestionGap : kReceiveTimeout);
    const auto untilAskAgain = std::chrono::duration_cast<std::chrono::milliseconds>(askAgain - Clock::now()).count();
    const int ready = Wait(socket.Handle(), remainingMs(static_cast<int>(std::max<long long>(untilAskAgain, 0))));
    if (ready < 0) return finish(false);
    if (ready == 0) continue;
    heardSinceAsked = true;
    socket.Purge();
    const int got = socket.Read(answer.data(), answer.size());
    if (got == static_cast<int>(kPresenceAnswerSize) && socket.SenderPort() == kAdapterPort) return finish(true);
  }
}

}  // namespace tavix
