// SPDX-License-Identifier: GPL-3.0-or-later
#include "lan/lan_settings_exchange.h"

#include <chrono>
#include <thread>

#include "lan/answer_reader.h"
#include "transport/socket_errors.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

// The factory reset only sends: its socket binds the first interface's address.
constexpr int kResetNoBind = 0;
constexpr int kSettingsInterface = 0;
// The settings exchange also waits for answers, and adapters outside the PC's subnet
// answer by broadcast. On Linux a socket bound to an interface's address does not
// receive broadcasts, so this one binds to the any-address (which also takes the
// unicast answers of adapters inside the subnet).
constexpr int kTransferNoBind = 1;

bool Send(CUDPSocket& socket, const std::uint8_t* data, std::size_t length) {
  return socket.SendBroadcast(lan::kDiscoveryPort, data, length);
}

bool OneAttempt(CUDPSocket& socket, const LanSettingsRequest& request) {
  if (!Send(socket, request.data(), request.size())) return false;
  // The adapter needs the moment to take the new settings before it is asked.
  std::this_thread::sleep_for(std::chrono::milliseconds(lan::kAnswerWaitMs));
  if (!Send(socket, reinterpret_cast<const std::uint8_t*>(lan::kQuestion.data()), lan::kQuestion.size())) {
    return false;
  }
  CAnswerReader reader(socket, lan::kSettingsAnswerRead, lan::kAnswerWaitMs);
  ReceivedAnswer answer;
  while (reader.Next(&answer)) {
    if (answer.sourcePort == lan::kDiscoveryPort &&
        AnswerConfirmsSettings(answer.data.data(), answer.data.size(), request)) {
      return true;
    }
  }
  return false;
}

}  // namespace

LanTransferResult TransferLanSettings(const LanSettingsRequest& request) {
  CUDPSocket socket;
  if (!socket.Open(kTransferNoBind, kSettingsInterface, lan::kDatagramPort)) {
    return LanTransferResult::kSocketNotOpened;
  }
  socket.SetReceiveTimeout(lan::kAnswerWaitMs);
  bool confirmed = false;
  for (int attempt = 0; attempt < kSettingsAttempts && !confirmed; ++attempt) {
    confirmed = OneAttempt(socket, request);
  }
  socket.Close();
  return confirmed ? LanTransferResult::kConfirmed : LanTransferResult::kNotConfirmed;
}

LanResetSendResult SendFactoryResetRequest(int* socketError) {
  if (socketError) *socketError = 0;
  CUDPSocket socket;
  if (!socket.Open(kResetNoBind, kSettingsInterface, lan::kDatagramPort)) {
    return LanResetSendResult::kSocketNotOpened;
  }
  const LanSettingsRequest request = BuildFactoryResetRequest();
  const bool sent = Send(socket, request.data(), request.size());
  if (!sent && socketError) *socketError = socket_error::Last();
  socket.Close();
  return sent ? LanResetSendResult::kSent : LanResetSendResult::kSendFailed;
}

}  // namespace tavix
