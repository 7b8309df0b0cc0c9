// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/answer_reader.h"

#include <cerrno>
#include <chrono>

#include <poll.h>

namespace tavix {

CAnswerReader::CAnswerReader(CUDPSocket& socket, std::size_t largest, int waitMs)
    : socket_(&socket), largest_(largest), waitMs_(waitMs) {
  socket_->Purge();
}

CAnswerReader::CAnswerReader(CDatagramPortMember& member, std::size_t largest, int waitMs)
    : member_(&member), largest_(largest), waitMs_(waitMs) {
  member_->Purge();
}

bool CAnswerReader::WaitForDatagram() {
  if (member_) return member_->WaitForDatagram(waitMs_);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs_);
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) left = 0;
    pollfd wait{socket_->Handle(), POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool CAnswerReader::Next(ReceivedAnswer* answer) {
  answer->data.clear();
  answer->sourcePort = 0;
  // Read below waits on its own; the wait here tells a silence (the end of the round)
  // from a datagram that Read refuses (one too long for the socket's buffer), which
  // must not end the round.
  if ((socket_ && !socket_->IsOpen()) || !WaitForDatagram()) return false;
  std::vector<std::uint8_t> buffer(largest_, 0);
  const int got = socket_ ? socket_->Read(buffer.data(), buffer.size()) : member_->Read(buffer.data(), buffer.size());
  if (socket_) {
    socket_->Purge();
  } else {
    member_->Purge();
  }
  if (got > 0) {
    buffer.resize(static_cast<std::size_t>(got));
    answer->data = std::move(buffer);
    answer->sourcePort = socket_ ? socket_->SenderPort() : member_->SenderPort();
  }
  return true;
}

}  // namespace tavix
