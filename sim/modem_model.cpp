// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/modem_model.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tavix::sim {
namespace {

constexpr std::string_view kEnd = "\r\n";

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string CModemModel::Answer(const std::string& commandLine) {
  std::string answer = AnswerLines(commandLine);
  // The line goes in front of whatever the command gave, even ERROR, and each answer uses up one
  // of the pending count.
  if (type_ == ModemType::Gsm && state_.registrationNoise > 0) {
    --state_.registrationNoise;
    answer = "+CREG: " + std::to_string(state_.registration) + std::string(kEnd) + answer;
  }
  return answer;
}

std::string CModemModel::AnswerLines(const std::string& commandLine) const {
  if (type_ == ModemType::None) return {};
  // Upper case applies to the whole line, quoted text included, so the comparisons below need
  // capitals only.
  const std::string line = Upper(Trim(commandLine));
  if (line.rfind("AT", 0) != 0) return "ERROR\r\n";

  std::string lines;
  std::size_t start = 2;
  // The condition lets start equal the size: a bare "AT" runs once with an empty part and ends as
  // plain OK. "AT+CSQ;+CREG?" gives the parts "+CSQ" and "+CREG?".
  while (start <= line.size()) {
    std::size_t end = line.find(';', start);
    if (end == std::string::npos) end = line.size();
    const std::string part = line.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (part[0] == '+') {
      // A failing command ends the line and discards the results collected before it.
      if (!ExtendedCommand(part, &lines)) return "ERROR\r\n";
    } else if (part.find('I') != std::string::npos) {
      // Basic commands such as E0, V1, &F pass silently; I asks for the identification.
      lines += Identification();
    } else if (part[0] == 'D') {
      return "NO CARRIER\r\n";
    }
  }
  // Results are set off from OK by a blank line: "+CSQ: 18,0", an empty line, "OK".
  if (!lines.empty()) lines += kEnd;
  return lines + "OK\r\n";
}

std::string CModemModel::Identification() const {
  switch (type_) {
    case ModemType::Gsm: return "WAVECOM MODEM\r\n MULTIBAND  900E  1800\r\n";
    case ModemType::Analog: return "33600\r\n";
    case ModemType::Isdn: return "247\r\n";
    case ModemType::None: break;
  }
  return {};
}

bool CModemModel::ExtendedCommand(const std::string& command, std::string* lines) const {
  if (type_ != ModemType::Gsm) return false;
  const ModemState& s = state_;
  if (command == "+CSQ") {
    *lines += "+CSQ: " + std::to_string(s.signalQuality) + "," + std::to_string(s.bitErrorRate) + "\r\n";
  } else if (command == "+CREG?") {
    *lines += "+CREG: 0," + std::to_string(s.registration) + "\r\n";
  } else if (command == "+COPS?" && !s.operatorAnswer.empty()) {
    *lines += "+COPS: " + s.operatorAnswer + "\r\n";
  } else if (command == "+COPS?") {
    std::string name;
    for (const GsmNetwork& network : s.networks) {
      // Status 2 marks the current network; if several have it, the last one wins.
      if (network.status == 2) name = network.longName;
    }
    if (name.empty()) {
      *lines += "+COPS: " + std::to_string(s.operatorMode) + "\r\n";
    } else {
      *lines += "+COPS: " + std::to_string(s.operatorMode) + ",0,\"" + name + "\"\r\n";
    }
  } else if (command == "+COPS=?") {
    *lines += NetworkList();
  } else if (command == "+CSCA?") {
    *lines += "+CSCA: \"" + s.serviceCentre + "\",145\r\n";
  } else if (command == "+CPIN?") {
    *lines += "+CPIN: READY\r\n";
  } else if (command.find('=') == std::string::npos && command.back() != '?') {
    return false;  // an action command this modem does not know
  }
  return true;  // settings such as +COPS=3,0 are taken with a plain OK
}

std::string CModemModel::NetworkList() const {
  if (!state_.networkAnswer.empty()) return "+COPS: " + state_.networkAnswer + "\r\n";
  std::string list = "+COPS: ";
  for (const GsmNetwork& network : state_.networks) {
    // Each entry ends with a comma, and the return adds another, so two commas separate the
    // networks from the mode lists.
    list += "(" + std::to_string(network.status) + ",\"" + network.longName + "\",\"" + network.shortName +
            "\",\"" + network.code + "\"),";
  }
  return list + ",(0,1,2,3,4),(0,1,2)\r\n";
}

}  // namespace tavix::sim
