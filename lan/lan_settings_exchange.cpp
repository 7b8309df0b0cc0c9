#include "lan/lan_settings_exchange.h"

#include <chrono>
#include <thread>

#include "lan/answer_reader.h"
#include "transport/socket_errors.h"
#include "transport/udp_socket.h"

namespace tavix {
namespace {

// The settings socket binds the first interface's address, not the any-address.
constexpr int kSettingsNoBind = 0;
constexpr int kSettingsInterface = 0;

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
  if (!socket.Open(kSettingsNoBind, kSettingsInterface, lan::kDatagramPort)) {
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
  if (!socket.Open(kSettingsNoBind, kSettingsInterface, lan::kDatagramPort)) {
    return LanResetSendResult::kSocketNotOpened;
  }
  const LanSettingsRequest request = BuildFactoryResetRequest();
  const bool sent = Send(socket, request.data(), request.size());
  if (!sent && socketError) *socketError = socket_error::Last();
  socket.Close();
  return sent ? LanResetSendResult::kSent : LanResetSendResult::kSendFailed;
}

}  // namespace tavix
