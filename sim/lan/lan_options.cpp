#include "sim/lan/lan_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "sim/options.h"

namespace tavix::sim {
namespace {

bool ParseNumber(const std::string& text, long minimum, long maximum, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < minimum || parsed > maximum) return false;
  *value = parsed;
  return true;
}

bool ParseOnOff(const std::string& text, bool* flag) {
  if (text == "on") *flag = true;
  else if (text == "off") *flag = false;
  else return false;
  return true;
}

}  // namespace

bool ParseAddress(const std::string& text, lan_wire::Address* address) {
  unsigned a, b, c, d;
  char extra;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &a, &b, &c, &d, &extra) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  *address = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
              static_cast<std::uint8_t>(d)};
  return true;
}

bool ParseHardwareAddress(const std::string& text, lan_wire::HardwareAddress* address) {
  if (text.size() != 17) return false;
  lan_wire::HardwareAddress parsed{};
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const std::string pair = text.substr(3 * i, 2);
    if (i > 0 && text[3 * i - 1] != ':' && text[3 * i - 1] != '-') return false;
    char* end = nullptr;
    const long value = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ') return false;
    parsed[i] = static_cast<std::uint8_t>(value);
  }
  *address = parsed;
  return true;
}

LanCommandLine ParseLanCommandLine(const std::vector<std::string>& args) {
  LanCommandLine result;
  LanAdapterConfig& c = result.config;
  auto fail = [&](const std::string& reason) {
    result.error = reason;
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--help" || option == "-h") {
      result.help = true;
      result.ok = true;
      return result;
    }
    if (option == "--answer-twice") { c.answerCopies = 2; continue; }
    if (option == "--broadcast-answers") { c.broadcastAnswers = true; continue; }
    if (option == "--refuse-tcp") { c.refuseStream = true; continue; }
    if (option == "--ignore-settings") { c.takeSettings = false; continue; }
    if (option == "--trace") { result.trace = true; continue; }
    if (i + 1 >= args.size()) return fail(option.rfind("--", 0) == 0 ? option + " needs a value" : "unknown argument " + option);
    const std::string& value = args[++i];
    long number = 0;
    lan_wire::Address address{};
    if (option == "--kind") {
      if (!ParseNumber(value, 0, 99, &number)) return fail("bad kind: " + value);
      c.kind = static_cast<int>(number);
    } else if (option == "--version") {
      if (!ParseVersion(value, &c.version)) return fail("bad version (like 1.05): " + value);
    } else if (option == "--name") {
      c.name = value;
    } else if (option == "--name-fill") {
      if (!ParseNumber(value, 0, 255, &number)) return fail("bad name fill byte: " + value);
      c.nameFill = static_cast<std::uint8_t>(number);
    } else if (option == "--hardware-type") {
      if (!ParseNumber(value, 0, 255, &number)) return fail("bad hardware type: " + value);
      c.hardwareType = static_cast<std::uint8_t>(number);
    } else if (option == "--interface") {
      c.interfaceName = value;
    } else if (option == "--ip" || option == "--mask" || option == "--gateway") {
      if (!ParseAddress(value, &address)) return fail("bad address for " + option + ": " + value);
      if (option == "--ip") c.address = address;
      else if (option == "--mask") c.mask = address;
      else c.gateway = address;
    } else if (option == "--mac") {
      lan_wire::HardwareAddress mac{};
      if (!ParseHardwareAddress(value, &mac)) return fail("bad hardware address (like 02:00:00:01:02:03): " + value);
      c.hardwareAddress = mac;
    } else if (option == "--dhcp") {
      if (!ParseOnOff(value, &c.dhcp)) return fail("--dhcp takes on or off");
    } else if (option == "--answer-port") {
      if (!ParseNumber(value, 1, 65535, &number)) return fail("bad port: " + value);
      c.answerPort = static_cast<std::uint16_t>(number);
    } else if (option == "--answer-length") {
      if (!ParseNumber(value, 1, 65535, &number)) return fail("bad answer length: " + value);
      c.answerLength = static_cast<std::size_t>(number);
    } else if (option == "--baud") {
      if (!ParseNumber(value, 0, 100000000, &number)) return fail("bad baud rate: " + value);
      c.baud = static_cast<unsigned>(number);
    } else {
      return fail("unknown option " + option);
    }
  }
  std::string reason;
  if (!ValidateLanAdapterConfig(c, &reason)) return fail(reason);
  result.ok = true;
  return result;
}

std::string LanUsageText() {
  return "usage: tavix-sim-lan [OPTION...]\n"
         "Plays one LAN adapter in the current network namespace (UDP 40501, TCP 64738,\n"
         "UDP 292) until SIGINT or SIGTERM. Run it inside a namespace made for it, e.g.\n"
         "  scripts/netns.sh up demo 2\n"
         "  scripts/netns.sh exec demo-dev1 tavix-sim-lan --kind 5 &\n"
         "\n"
         "  --kind 5|6            Plover or Egret (default 6)\n"
         "  --version D.DD        firmware version (default 1.00)\n"
         "  --name TEXT           name, at most 16 characters (default the kind's)\n"
         "  --name-fill BYTE      what follows the name in its field (default 0)\n"
         "  --hardware-type BYTE  hardware type code in the answer (default the kind's)\n"
         "  --interface NAME      the interface whose address and MAC are reported\n"
         "  --ip A.B.C.D --mask A.B.C.D --mac XX:XX:XX:XX:XX:XX\n"
         "                        report these instead of the interface's\n"
         "  --gateway A.B.C.D     default 0.0.0.0\n"
         "  --dhcp on|off         DHCP client reported as running (default off)\n"
         "  --answer-twice        answer every question twice\n"
         "  --answer-port N       send the answers from port N instead of 40501\n"
         "  --broadcast-answers   send the answers to 255.255.255.255, not to the asker\n"
         "  --answer-length N     bytes per answer (default 122)\n"
         "  --refuse-tcp          no TCP service: connections are refused\n"
         "  --ignore-settings     hear settings requests but do not take them\n"
         "  --baud N              pace the command processor's bytes (0: no pacing)\n"
         "  --trace               one line per event on stderr\n";
}

}  // namespace tavix::sim
