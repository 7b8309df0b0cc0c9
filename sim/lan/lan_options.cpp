// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lan/lan_options.h"

#include <cstdio>
#include <cstdlib>

#include "sim/options.h"
#include "sim/program_options.h"

namespace tavix::sim {
namespace {

// Numbers on this command line may also be written in hex ("0x41") or octal.
constexpr int kAnyBase = 0;

// Only the exact lower-case words count; on other text the flag keeps its value.
bool ParseOnOff(const std::string& text, bool* flag) {
  if (text == "on") *flag = true;
  else if (text == "off") *flag = false;
  else return false;
  return true;
}

}  // namespace

// Writes the address only after the whole text has passed, so a refused text leaves the caller's
// value as it was.
bool ParseAddress(const std::string& text, lan_wire::Address* address) {
  unsigned a, b, c, d;
  char extra;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &a, &b, &c, &d, &extra) != 4) return false;
  // Three digits can still reach 999.
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  *address = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
              static_cast<std::uint8_t>(d)};
  return true;
}

bool ParseHardwareAddress(const std::string& text, lan_wire::HardwareAddress* address) {
  // Six pairs of digits and five separators. The fixed length keeps the indexes in the loop inside
  // the text.
  if (text.size() != 17) return false;
  lan_wire::HardwareAddress parsed{};
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    const std::string pair = text.substr(3 * i, 2);
    // Pair i starts at 3 * i and its separator stands just before it: pair 2 is at 6 and 7, its
    // separator at 5. Each separator is judged alone, so colons and dashes may be mixed.
    if (i > 0 && text[3 * i - 1] != ':' && text[3 * i - 1] != '-') return false;
    char* end = nullptr;
    const long value = std::strtol(pair.c_str(), &end, 16);
    // strtol must have used both characters, which refuses "0g". It would also accept a sign or a
    // leading space, as in "+5", so these are refused separately.
    if (end != pair.c_str() + 2 || pair[0] == '-' || pair[0] == '+' || pair[0] == ' ') return false;
    parsed[i] = static_cast<std::uint8_t>(value);
  }
  *address = parsed;
  // The result was collected in a local value, so a bad last pair does not leave half an address
  // behind.
  return true;
}

// Each option's handler writes straight into result, then the configuration is checked as a whole.
// The handlers refer to locals of this function, so the option table must not outlive the call. ok
// stays false on each path that does not set it, and error then carries the reason.
LanCommandLine ParseLanCommandLine(const std::vector<std::string>& args) {
  LanCommandLine result;
  LanAdapterConfig& c = result.config;
  // An option whose value is a number from minimum to maximum; bad: the error's start.
  auto number = [](std::string name, long minimum, long maximum, std::string bad, std::function<void(long)> set) {
    // Captures by value, because the parameters of number are gone by the time the option is read.
    // The setters inside set still refer to the result.
    return ValueOption(std::move(name), [=](const std::string& value, std::string* error) {
      long parsed = 0;
      // These bounds mainly keep the later casts within range; the adapter's own limits may be
      // tighter. "--kind 7" passes 0 to 99 here and is refused by ValidateLanAdapterConfig.
      if (!ParseNumber(value, minimum, maximum, &parsed, kAnyBase)) {
        *error = bad + ": " + value;
        return false;
      }
      set(parsed);
      return true;
    });
  };
  auto address = [](std::string name, std::function<void(const lan_wire::Address&)> set) {
    // Copies the name into the handler, which needs it later for its error text.
    return ValueOption(name, [name, set](const std::string& value, std::string* error) {
      lan_wire::Address parsed{};
      if (!ParseAddress(value, &parsed)) {
        *error = "bad address for " + name + ": " + value;
        return false;
      }
      set(parsed);
      return true;
    });
  };
  // An option that is not given leaves the default from LanAdapterConfig. --broken and --stuck set
  // the same field, so the one applied last decides. --refuse-block does nothing without
  // --refusals, whose default is 0. The emergency limits follow from the 512 KiB image: its last
  // block starts at 0x80000 - 0x80 = 0x7FF80, and it has 4096 blocks.
  const std::vector<ProgramOption> known = {
      FlagOption("--answer-twice", [&] { c.answerCopies = 2; }),
      FlagOption("--broadcast-answers", [&] { c.broadcastAnswers = true; }),
      FlagOption("--refuse-tcp", [&] { c.refuseStream = true; }),
      FlagOption("--ignore-settings", [&] { c.takeSettings = false; }),
      FlagOption("--keep-name", [&] { c.keepName = true; }),
      FlagOption("--trace", [&] { result.trace = true; }),
      number("--kind", 0, 99, "bad kind", [&](long n) { c.kind = static_cast<int>(n); }),
      ValueOption("--firmware-version",
                  [&](const std::string& value, std::string* error) {
                    if (ParseVersion(value, &c.version)) return true;
                    *error = "bad version (like 1.05): " + value;
                    return false;
                  }),
      ValueOption("--name",
                  [&](const std::string& value, std::string*) {
                    // The length is not checked here; a name beyond 16 characters is refused by
                    // the validation at the end.
                    c.name = value;
                    return true;
                  }),
      number("--name-fill", 0, 255, "bad name fill byte", [&](long n) { c.nameFill = static_cast<std::uint8_t>(n); }),
      number("--hardware-type", 0, 255, "bad hardware type",
             [&](long n) { c.hardwareType = static_cast<std::uint8_t>(n); }),
      ValueOption("--interface",
                  [&](const std::string& value, std::string*) {
                    // Matters only while the address, the mask or the hardware address is not
                    // given; with all three set, the adapter looks up no interface.
                    c.interfaceName = value;
                    return true;
                  }),
      address("--ip", [&](const lan_wire::Address& a) { c.address = a; }),
      address("--mask", [&](const lan_wire::Address& a) { c.mask = a; }),
      address("--gateway", [&](const lan_wire::Address& a) { c.gateway = a; }),
      ValueOption("--mac",
                  [&](const std::string& value, std::string* error) {
                    // Parsed into a local first, so that hardwareAddress becomes set only by a
                    // good value; unset means it is taken from the interface.
                    lan_wire::HardwareAddress mac{};
                    if (!ParseHardwareAddress(value, &mac)) {
                      *error = "bad hardware address (like 02:00:00:01:02:03): " + value;
                      return false;
                    }
                    c.hardwareAddress = mac;
                    return true;
                  }),
      ValueOption("--dhcp",
                  [&](const std::string& value, std::string* error) {
                    if (ParseOnOff(value, &c.dhcp)) return true;
                    *error = "--dhcp takes on or off";
                    return false;
                  }),
      number("--answer-port", 1, 65535, "bad port", [&](long n) { c.answerPort = static_cast<std::uint16_t>(n); }),
      number("--answer-length", 1, 65535, "bad answer length",
             [&](long n) { c.answerLength = static_cast<std::size_t>(n); }),
      number("--baud", 0, 100000000, "bad baud rate", [&](long n) { c.baud = static_cast<unsigned>(n); }),
      FlagOption("--broken", [&] { c.emergency = EmergencyCondition::kErased; }),
      FlagOption("--stuck", [&] { c.emergency = EmergencyCondition::kStuck; }),
      number("--refuse-block", 0, 0x7FF80, "bad block offset",
             [&](long n) { c.emergencyFaults.refuseBlockAt = static_cast<std::uint32_t>(n); }),
      number("--refusals", 0, 1000000, "bad number of refusals",
             [&](long n) { c.emergencyFaults.refusals = static_cast<int>(n); }),
      number("--lose-replies", 0, 1000000, "bad number of replies",
             [&](long n) { c.emergencyFaults.loseReplies = static_cast<int>(n); }),
      number("--silent-after", 0, 4096, "bad number of blocks",
             [&](long n) { c.emergencyFaults.silentAfterBlocks = static_cast<int>(n); }),
  };
  // Only a leading "--" makes it an option in the message; "-x" is reported as an argument.
  auto unknown = [](const std::string& argument) {
    return (argument.rfind("--", 0) == 0 ? "unknown option " : "unknown argument ") + argument;
  };

  switch (ReadProgramOptions(args, known, unknown, &result.error)) {
    case OptionsRead::kHelp:
      // Help counts as success and skips the validation, so main can print the text whatever other
      // options were given.
      result.help = true;
      result.ok = true;
      return result;
    case OptionsRead::kRefused:
      // ok is still false here, which makes main print the error and exit with 2.
      return result;
    case OptionsRead::kDone:
      break;
  }
  // Comes after the whole line was read, so the order of the options does not matter to these
  // checks.
  if (!ValidateLanAdapterConfig(c, &result.error)) return result;
  result.ok = true;
  return result;
}

// Written by hand, separately from the option table: a new option or a changed default, such as
// the answer length of 122, has to be entered here too.
std::string LanUsageText() {
  return "usage: tavix-sim-lan [OPTION...]\n"
         "Plays one LAN adapter in the current network namespace (UDP 40501, TCP 64738,\n"
         "UDP 292, UDP 291) until SIGINT or SIGTERM. Run it inside a namespace made for it, e.g.\n"
         "  scripts/netns.sh up demo 2\n"
         "  scripts/netns.sh exec demo-dev1 tavix-sim-lan --kind 5 &\n"
         "\n"
         "  --kind 5|6            Plover or Egret (default 6)\n"
         "  --firmware-version D.DD  firmware version (default 1.00)\n"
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
         "  --keep-name           take settings requests but keep the name as it was\n"
         "  --baud N              pace the command processor's bytes (0: no pacing)\n"
         "  --broken              the firmware is gone: only the emergency port 291 answers, until\n"
         "                        a complete image was transferred and started\n"
         "  --stuck               the same, but the firmware is whole: its start brings it back\n"
         "  --refuse-block OFFSET the emergency transfer's block at OFFSET is refused ...\n"
         "  --refusals N          ... N times (default 0)\n"
         "  --lose-replies N      the emergency loader leaves its next N frames unanswered\n"
         "  --silent-after N      the emergency loader falls silent after N blocks\n"
         "  --trace               one line per event on stderr\n"
         "  --help                this text\n"
         "  --version             the program's name and version\n";
}

}  // namespace tavix::sim
