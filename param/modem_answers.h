// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the adapter's modem answers to the program's AT commands, put into the texts
// the GSM page and the terminal program show. Nothing here talks to a device: the
// answers come in as text, so every rule can be tried on any answer.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

// The modem identification's result.
inline constexpr int kModemNone = 0;
inline constexpr int kModemAnalog = 1;
inline constexpr int kModemIsdn = 2;
inline constexpr int kModemGsm = 4;

namespace modem_answer {
// A modem that has just registered puts "+CREG: n" in front of the next answer; the
// commands that are not about the registration are then asked again.
inline constexpr std::string_view kRegistrationNoise = "CREG";
// Entry of the provider list that leaves the choice of the network to the modem
// (the same text in both languages).
inline constexpr std::string_view kAutomaticNetwork = "Automatisch";
inline constexpr std::size_t kLongNameLimit = 16;
inline constexpr std::size_t kShortNameLimit = 10;
inline constexpr std::size_t kCodeLimit = 16;
inline constexpr int kNoSignal = 99;  // rssi and ber when the modem did not say
// Network status in the provider list whose network the modem may not use.
inline constexpr int kForbiddenNetwork = 3;
}  // namespace modem_answer

// The answer text of a reply to 'M' as the link stored it: from reply byte 7 up to the
// first zero byte (or the end of what was stored).
std::string_view ModemAnswerText(std::span<const std::uint8_t> reply);

bool HasRegistrationNoise(std::string_view answer);

// The modem type an "ATE0I" answer names; later matches override earlier ones.
int ModemTypeOfAnswer(std::string_view answer);

// Signal quality (rssi 0..31, 99 none), bit error rate and registration status of an
// "AT+CSQ;+CREG?" answer.
struct SSignalValues {
  int rssi = modem_answer::kNoSignal;
  int ber = modem_answer::kNoSignal;
  int stat = 0;
};
SSignalValues ParseSignalAnswer(std::string_view answer);
// "GSM(ROAMING): normal !  (18 BER 03)" and the like, in the language of the offset.
std::string SignalText(const SSignalValues& values, int languageOffset);

// The operator of an "AT+COPS?" answer as "Automatic (SIM-NET One)"; the failure text
// when the answer does not name COPS.
std::string OperatorText(std::string_view answer, int languageOffset);
// The text for an operator that could not be read.
std::string OperatorUnreadableText(int languageOffset);

// The SMS centre number of an "AT+CSCA?" answer; empty when the answer has none.
std::string SmsCentreNumber(std::string_view answer);

// One network of the modem's "AT+COPS=?" list.
struct SGsmNetwork {
  int status = 0;
  std::string longName;   // at most 16 characters
  std::string shortName;  // at most 10
  std::string code;       // at most 16
  long long number = 0;   // the numeric code read as a decimal number
};
// The networks the modem may use (status 3 left out), from the first line of the
// answer; groups without quoted names (the lists of modes and formats) give none.
std::vector<SGsmNetwork> ParseNetworkList(std::string_view answer);
// The provider dialog's line: "%08ld:\t\t%s" with the code and the long name.
std::string NetworkEntryText(const SGsmNetwork& network);

}  // namespace tavix
