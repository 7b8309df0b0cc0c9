// SPDX-License-Identifier: GPL-3.0-or-later
#include "param/modem_commands.h"

#include <array>

#include "cable/cable_link.h"

namespace tavix {
namespace {

// Large enough for the longest modem answer with room to spare.
constexpr std::size_t kModemReplyBufferSize = 1024;

}  // namespace

std::optional<std::string> AskModem(CCableLink& link, const char* command) {
  std::array<std::uint8_t, kModemReplyBufferSize> reply{};
  if (!link.SendModemCommand(command, reply)) return std::nullopt;
  // The view points into the local buffer, so the text is copied out.
  return std::string(ModemAnswerText(reply));
}

std::optional<std::string> AskModemPastNoise(CCableLink& link, const char* command) {
  std::optional<std::string> answer = AskModem(link, command);
  // Repeated only once: a second answer still holding CREG is returned as it is.
  if (answer && HasRegistrationNoise(*answer)) answer = AskModem(link, command);
  return answer;
}

int IdentifyModemOn(CCableLink& link) {
  const std::optional<std::string> answer = AskModemPastNoise(link, modem_command::kIdentify);
  return answer ? ModemTypeOfAnswer(*answer) : kModemNone;
}

std::optional<SSignalValues> QuerySignalOn(CCableLink& link) {
  // CREG belongs to this answer, so the noise check would force a second query.
  const std::optional<std::string> answer = AskModem(link, modem_command::kSignal);
  if (!answer) return std::nullopt;
  return ParseSignalAnswer(*answer);
}

std::optional<std::string> QueryOperatorOn(CCableLink& link) {
  // Whether the format was taken does not matter: the operator's answer tells.
  (void)AskModemPastNoise(link, modem_command::kOperatorFormat);
  // In +COPS: 0,0,"NET" the name starts at index 12, where OperatorText reads it.
  return AskModem(link, modem_command::kOperator);
}

std::optional<std::string> ReadSmsCentreOn(CCableLink& link) {
  const std::optional<std::string> answer = AskModem(link, modem_command::kSmsCentre);
  if (!answer) return std::nullopt;
  return SmsCentreNumber(*answer);
}

std::optional<std::vector<SGsmNetwork>> QueryNetworksOn(CCableLink& link) {
  const std::optional<std::string> answer = AskModemPastNoise(link, modem_command::kNetworks);
  if (!answer) return std::nullopt;
  // May be an empty list, which still counts as an answer.
  return ParseNetworkList(*answer);
}

}  // namespace tavix
