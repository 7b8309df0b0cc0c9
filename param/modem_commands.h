// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The AT exchanges with the adapter's modem on an open link: each sends its commands
// with the link's modem command (three receives with their pauses) and hands back
// what the modem said. The texts are made from it by modem_answers.h.
#include <optional>
#include <string>
#include <vector>

#include "param/modem_answers.h"

namespace tavix {

class CCableLink;

namespace modem_command {
inline constexpr char kIdentify[] = "ATE0I";
inline constexpr char kSignal[] = "AT+CSQ;+CREG?";
inline constexpr char kOperatorFormat[] = "AT+COPS=3,0";
inline constexpr char kOperator[] = "AT+COPS?";
inline constexpr char kSmsCentre[] = "AT+CSCA?";
inline constexpr char kNetworks[] = "AT+COPS=?";
}  // namespace modem_command

// The answer to one AT command; none when the modem's answer did not come.
std::optional<std::string> AskModem(CCableLink& link, const char* command);
// The same, asked a second time when the first answer carries registration noise; the
// second answer then stands (none when it did not come).
std::optional<std::string> AskModemPastNoise(CCableLink& link, const char* command);

// The modem type (kModemNone when the modem did not answer).
int IdentifyModemOn(CCableLink& link);
// Signal and registration; none when the modem did not answer.
std::optional<SSignalValues> QuerySignalOn(CCableLink& link);
// The "AT+COPS?" answer after the format was set; none when it did not come.
std::optional<std::string> QueryOperatorOn(CCableLink& link);
// The SMS centre number, empty when the answer has none; none when the modem did not
// answer.
std::optional<std::string> ReadSmsCentreOn(CCableLink& link);
// The networks the modem may use; none when the modem did not answer.
std::optional<std::vector<SGsmNetwork>> QueryNetworksOn(CCableLink& link);

}  // namespace tavix
