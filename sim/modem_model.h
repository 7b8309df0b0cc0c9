// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modem inside a modem adapter or TeleService device, as far as the program can
// reach it through the 'M' command: AT commands in, answer text out.
#include <chrono>
#include <string>

namespace tavix::sim {

enum class ModemType { None, Analog, Isdn, Gsm };

struct GsmNetwork {
  int status = 2;  // 0 unknown, 1 available, 2 current, 3 forbidden
  std::string longName;
  std::string shortName;
  std::string code;
};

struct ModemState {
  int signalQuality = 18;  // +CSQ rssi, 99 = no reception
  int bitErrorRate = 0;
  int registration = 1;    // +CREG stat: 1 home network, 5 roaming, ...
  int operatorMode = 0;    // +COPS mode
  std::string serviceCentre = "+491710760000";
  GsmNetwork networks[2] = {{2, "SIM-NET One", "SIMNET1", "26201"}, {3, "Other Net", "OTHER", "26202"}};
  // Scripted answers: the text after "+COPS: " of "AT+COPS?" and of "AT+COPS=?"; when
  // empty, both are made from the mode and the networks above.
  std::string operatorAnswer;
  std::string networkAnswer;
  // The next this many answers start with an unsolicited "+CREG: stat" line, as a modem
  // that has just registered sends one.
  int registrationNoise = 0;
  // How long the modem takes to answer; the adapter holds a late answer until the
  // program takes it.
  std::chrono::milliseconds answerDelay{0};
};

class CModemModel {
 public:
  explicit CModemModel(ModemType type = ModemType::None) : type_(type) {}

  ModemType Type() const { return type_; }
  ModemState& State() { return state_; }
  const ModemState& State() const { return state_; }

  // The modem's answer to one command line, lines ended by CR LF, as it would appear
  // behind the adapter: no echo, no leading blank line. A device without a modem gives
  // an empty answer.
  // An unsolicited registration line goes in front while one is pending.
  std::string Answer(const std::string& commandLine);

 private:
  std::string Identification() const;
  bool ExtendedCommand(const std::string& command, std::string* lines) const;
  std::string AnswerLines(const std::string& commandLine) const;
  std::string NetworkList() const;

  ModemType type_;
  ModemState state_;
};

}  // namespace tavix::sim
