#pragma once
// The modem inside a modem adapter or TeleService device, as far as the program can
// reach it through the 'M' command: AT commands in, answer text out.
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
};

class CModemModel {
 public:
  explicit CModemModel(ModemType type = ModemType::None) : type_(type) {}

  ModemType Type() const { return type_; }
  ModemState& State() { return state_; }

  // The modem's answer to one command line, lines ended by CR LF, as it would appear
  // behind the adapter: no echo, no leading blank line. A device without a modem gives
  // an empty answer.
  std::string Answer(const std::string& commandLine) const;

 private:
  std::string Identification() const;
  bool ExtendedCommand(const std::string& command, std::string* lines) const;
  std::string NetworkList() const;

  ModemType type_;
  ModemState state_;
};

}  // namespace tavix::sim
