// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/options.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <iterator>
#include <sstream>

#include "sim/parameter_areas.h"
#include "sim/program_options.h"

namespace tavix::sim {
namespace {

constexpr int kMaxComNumber = 256;

bool ParseHexByte(std::string text, std::uint8_t* value) {
  // One prefix is stripped, then one or two digits must remain: "0x0A" and "A" both give 10, while
  // "0x" leaves nothing and "0x100" leaves three digits, so both are refused.
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) text = text.substr(2);
  if (text.empty() || text.size() > 2) return false;
  long parsed = 0;
  if (!ParseNumber(text, 0, 255, &parsed, 16)) return false;
  *value = static_cast<std::uint8_t>(parsed);
  return true;
}

bool ParseModem(const std::string& text, ModemType* modem) {
  if (text == "none") *modem = ModemType::None;
  else if (text == "analog") *modem = ModemType::Analog;
  else if (text == "isdn") *modem = ModemType::Isdn;
  else if (text == "gsm") *modem = ModemType::Gsm;
  else return false;
  return true;
}

bool ParseFlag(const std::string& text, bool* flag) {
  // Only these six lower-case words count; "true" or "ON" is refused and leaves *flag as it was.
  if (text == "1" || text == "yes" || text == "on") *flag = true;
  else if (text == "0" || text == "no" || text == "off") *flag = false;
  else return false;
  return true;
}

// The loader faults given as a number: a count or the number of the byte or block.
int* LoaderFaultCount(const std::string& key, FaultPlan& faults) {
  // The result points into the caller's plan, so a single range check and assignment in
  // ApplyCableKey serve all of these keys. Null means the key belongs to another group and lets
  // the chain there go on.
  if (key == "loader-nak") return &faults.loaderNaks;
  if (key == "lose-byte") return &faults.loseReceivedByte;
  if (key == "corrupt-byte") return &faults.corruptReceivedByte;
  if (key == "lose-answer") return &faults.loseLoaderAnswers;
  if (key == "corrupt-answer") return &faults.corruptLoaderAnswers;
  if (key == "restart-at-block") return &faults.restartAtBlock;
  if (key == "power-loss-at-block") return &faults.powerLossAtBlock;
  return nullptr;
}

// Any number of bytes in hex, two digits each.
bool ParseHexRun(const std::string& text, std::vector<std::uint8_t>* bytes) {
  // An odd digit would be lost in the division below, so it is refused first. "0A1B" sizes the
  // buffer to two bytes. The caller's vector is replaced only after the whole text has been read.
  if (text.size() % 2 != 0) return false;
  std::vector<std::uint8_t> parsed(text.size() / 2);
  if (!ParseHexBytes(text, parsed)) return false;
  *bytes = std::move(parsed);
  return true;
}

// The parameter areas by the names of their pages.
std::optional<std::uint8_t> AreaCodeOf(const std::string& name) {
  if (name == "modem") return area_code::kModem;
  if (name == "serial") return area_code::kSerial;
  if (name == "network") return area_code::kNetwork;
  if (name == "access") return area_code::kAccess;
  if (name == "mail") return area_code::kInternetMail;
  if (name == "gsm") return area_code::kGsm;
  return std::nullopt;
}
// The status byte of a protected area's replies.
constexpr std::uint8_t kLockedAreaStatus = 0x01;

// The keys of the service records and the start mode. True when the key is one of
// them; *valid then says whether its value was taken.
bool ApplyServiceKey(const std::string& key, const std::string& value, CableConfig* config, std::string* why,
                     bool* valid) {
  *valid = true;
  if (key == "errors") {
    // The limit on the report counts decoded bytes, so up to 2000 hex digits are taken. Decoding
    // into a local vector keeps a refused value out of the config.
    std::vector<std::uint8_t> bytes;
    *valid = ParseHexRun(value, &bytes) && bytes.size() <= 1000;
    if (*valid) config->errorReport = bytes;
  } else if (key == "bus") {
    BusRecord record{};
    if (value == "old") {
      config->knowsBusSettings = false;
    } else if ((*valid = ParseHexBytes(value, record))) {
      config->busSettings = record;
    } else {
      *why = "bus needs 16 hexadecimal digits or old";
    }
  } else if (key == "functions") {
    FunctionRecord record{};
    // The assignment inside the condition is intended: it chooses the branch and at the same time
    // tells the caller whether the value was taken.
    if ((*valid = ParseHexBytes(value, record))) {
      config->functionParameters = record;
    } else {
      *why = "functions needs 34 hexadecimal digits";
    }
  } else if (key == "locked-area" || key == "silent-area") {
    const std::optional<std::uint8_t> code = AreaCodeOf(value);
    // The code must be checked before either branch below dereferences it. The message starts with
    // the key because both area keys share this test.
    if (!code) {
      *why = key + " needs modem, serial, network, access, mail or gsm";
      *valid = false;
    } else if (key == "locked-area") {
      // The status is stored under the area's code, so repeating the key with other areas adds to
      // the earlier ones. The same area may be both locked and silent, since the two settings are
      // kept apart.
      config->areaStatus[*code] = kLockedAreaStatus;
    } else {
      config->silentAreas.insert(*code);
    }
  } else if (key == "reply-repeats") {
    long number = 0;
    *valid = ParseNumber(value, 0, 100, &number);
    if (*valid) config->replyRepeats = static_cast<int>(number);
  } else if (key == "start") {
    if (value == "firmware") config->startMode = DeviceModeId::Firmware;
    else if (value == "wren") config->startMode = DeviceModeId::Wren;
    else if (value == "ppi") config->startMode = DeviceModeId::PpiBoot;
    else *valid = false;
  } else if (key == "ppi") {
    if (value == "wake") config->ppiAnswer = PpiAnswer::Wake;
    else if (value == "nak") config->ppiAnswer = PpiAnswer::Nak;
    else if (value == "silent") config->ppiAnswer = PpiAnswer::Silent;
    else *valid = false;
  } else {
    // *valid is still true at this point, but the false result tells the caller to ignore it and
    // try the next group of keys.
    return false;
  }
  return true;
}

// The keys of the GSM modem's answers. True when the key is one of them; *valid then
// says whether its value was taken.
bool ApplyModemKey(const std::string& key, const std::string& value, CableConfig* config, std::string* why,
                   bool* valid) {
  static const char* const kKeys[] = {"csq", "creg", "cops", "networks", "smsc", "creg-noise", "modem-delay"};
  // Foreign keys must leave before the state is touched, or the assignment at the end would give
  // every cable a modem state nobody asked for. A key added to the branches below has to be listed
  // here too, otherwise it is never reached.
  if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys)) return false;
  // Each key starts from what earlier keys left, or from the defaults if it is the first. With
  // "csq=20,1,creg=5" the first item sets 20 and 1, and the second changes only the registration,
  // so both settings hold.
  ModemState state = config->modemState.value_or(ModemState{});
  long number = 0;
  std::string text;
  *valid = true;
  if (key == "csq") {
    // The test for a missing comma has to come first in the chain below: npos + 1 wraps to 0, and
    // the whole text would then be read as the bit error rate. "18,3" splits into 18 and 3.
    const std::size_t comma = value.find(',');
    long ber = 0;
    *valid = comma != std::string::npos && ParseNumber(value.substr(0, comma), 0, 99, &number) &&
             ParseNumber(value.substr(comma + 1), 0, 99, &ber);
    if (*valid) {
      state.signalQuality = static_cast<int>(number);
      state.bitErrorRate = static_cast<int>(ber);
    } else {
      *why = "csq needs RSSI,BER, two numbers from 0 to 99";
    }
  } else if (key == "creg") {
    if ((*valid = ParseNumber(value, 0, 9, &number))) state.registration = static_cast<int>(number);
  } else if (key == "creg-noise") {
    if ((*valid = ParseNumber(value, 0, 1000000, &number))) state.registrationNoise = static_cast<int>(number);
  } else if (key == "modem-delay") {
    if ((*valid = ParseNumber(value, 0, 600000, &number))) state.answerDelay = std::chrono::milliseconds(number);
  } else if ((*valid = Unescape(value, &text))) {
    // Only the text keys get this far, and the last branch takes whatever is neither cops nor
    // networks, which is smsc. Another text key would need a branch of its own before it.
    if (key == "cops") state.operatorAnswer = text;
    else if (key == "networks") state.networkAnswer = text;
    else state.serviceCentre = text;
  }
  // This runs for refused values as well; that has no effect on a cable in use, because
  // ParseCableSpec fails then and its callers in ParseCommandLine drop the config.
  config->modemState = state;
  return true;
}

// Applies one key=value of a cable spec.
bool ApplyCableKey(const std::string& key, const std::string& value, CableConfig* config, std::string* why) {
  // Numbers are range-checked as long before they are narrowed to the field's type. A branch may
  // return false and leave *why empty: ParseCableSpec then makes a general message from key and
  // value. Fill *why only where that message would say too little.
  long number = 0;
  bool flag = false;
  bool known = false;
  if (key == "kind") {
    // This is only a coarse range. Whether the simulator can play that kind is not decided here
    // but left to the check of the finished config.
    if (!ParseNumber(value, 0, 99, &number)) return false;
    config->kind = static_cast<int>(number);
  } else if (key == "version") {
    if (!ParseVersion(value, &config->version)) return false;
  } else if (key == "extended") {
    if (!ParseFlag(value, &flag)) return false;
    config->extendedVersion = flag;
  } else if (key == "mark") {
    if (value.size() != 1) return false;
    config->extendedMark = value[0];
  } else if (key == "hwtype") {
    std::uint8_t type = 0;
    if (!ParseHexByte(value, &type)) return false;
    config->hardwareType = type;
  } else if (key == "boot-id") {
    BootIdentity identity{};
    if (!ParseHexBytes(value, identity)) {
      *why = "boot-id needs 32 hexadecimal digits";
      return false;
    }
    config->bootIdentity = identity;
  } else if (key == "greeting") {
    std::string bytes;
    // The spec is cut at commas before the escapes are resolved, so a comma inside a greeting has
    // to be written as \x2C. A raw one would end the value and start a new item.
    if (!Unescape(value, &bytes)) return false;
    config->greeting = bytes;
  } else if (key == "modem") {
    ModemType modem = ModemType::None;
    if (!ParseModem(value, &modem)) return false;
    config->modem = modem;
  } else if (key == "name") {
    // The name is stored as typed, without resolving escapes, so "\x41" counts as four characters
    // and stays four.
    if (value.size() > 14) {
      *why = "the adapter name has at most 14 characters";
      return false;
    }
    config->adapterName = value;
  } else if (key == "baud") {
    if (!ParseNumber(value, 0, 4000000, &number)) return false;
    config->baud = static_cast<unsigned>(number);
  } else if (key == "loader-baud") {
    // Unlike baud, which accepts 0, the loader's rate must be at least 1.
    if (!ParseNumber(value, 1, 4000000, &number)) return false;
    config->flashLoaderBaud = static_cast<unsigned>(number);
  } else if (key == "nak") {
    if (!ParseNumber(value, 0, 1000000, &number)) return false;
    config->faults.nakHandshakes = static_cast<int>(number);
  } else if (key == "bad-bcc") {
    if (!ParseNumber(value, 0, 1000000, &number)) return false;
    config->faults.corruptBlockChecks = static_cast<int>(number);
  } else if (key == "drop") {
    if (!ParseNumber(value, 0, 1000000, &number)) return false;
    config->faults.dropReplies = static_cast<int>(number);
  } else if (key == "delay") {
    if (!ParseNumber(value, 0, 600000, &number)) return false;
    config->faults.replyDelay = std::chrono::milliseconds(number);
  } else if (key == "silent") {
    if (!ParseFlag(value, &flag)) return false;
    config->faults.silent = flag;
  } else if (key == "loader-greeting") {
    std::string bytes;
    if (!Unescape(value, &bytes)) return false;
    config->flashLoaderGreeting = bytes;
  } else if (key == "burn-time") {
    if (!ParseNumber(value, 0, 600000, &number)) return false;
    config->sectionBurnTime = std::chrono::milliseconds(number);
  } else if (int* count = LoaderFaultCount(key, config->faults)) {
    if (!ParseNumber(value, 0, 100000000, &number)) return false;
    *count = static_cast<int>(number);
  } else if (ApplyServiceKey(key, value, config, why, &known)) {
    // The helper returning true means the key was its own, and known carries the verdict on the
    // value. Returning it here keeps a bad value from falling through to the unknown-setting
    // message.
    return known;
  } else if (ApplyModemKey(key, value, config, why, &known)) {
    return known;
  } else if (key == "refuse-at") {
    // The address is read in base 16 with or without letters in it: refuse-at=100 means 0x100,
    // which is 256. Zero is refused.
    if (!ParseNumber(value, 1, 0xFFFFFF, &number, 16)) return false;
    config->faults.refusedBlock = static_cast<std::uint32_t>(number);
  } else if (key == "lost-after-loader") {
    if (!ParseFlag(value, &flag)) return false;
    config->faults.lostAfterRamLoader = flag;
  } else {
    *why = "unknown cable setting '" + key + "'";
    return false;
  }
  return true;
}

}  // namespace

bool ParseVersion(const std::string& text, unsigned* version) {
  // Exactly one digit, a point and two digits are accepted, so "1.2" and "10.00" fail. Each digit
  // gets four bits of its own: "1.23" becomes 0x123, which is 291 in decimal and not 123.
  if (text.size() != 4 || text[1] != '.') return false;
  for (std::size_t i : {0u, 2u, 3u}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  *version = static_cast<unsigned>((text[0] - '0') << 8 | (text[2] - '0') << 4 | (text[3] - '0'));
  return true;
}

bool Unescape(const std::string& text, std::string* bytes) {
  // The output is cleared first, so it must not be the same string as the input. After a failure
  // it holds the bytes decoded up to the bad escape.
  bytes->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes->push_back(text[i]);
      continue;
    }
    // A doubled backslash is tested before the hex form, so "\\x41" yields a backslash followed by
    // the plain text x41. The extra step of i skips the second backslash, which would otherwise
    // open an escape itself.
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      bytes->push_back('\\');
      ++i;
      continue;
    }
    // A hex escape needs three more characters after the backslash. In "a\x0D" the backslash is at
    // index 1 and the size is 5, so 1 + 3 still fits; "a\x0" is one short and is refused.
    if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
    int high = HexDigit(text[i + 2]);
    int low = HexDigit(text[i + 3]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>(high << 4 | low));
    i += 3;
  }
  return true;
}

namespace {

// Keys whose values are lists with commas of their own ("csq=18,3", a network list).
bool TakesCommas(const std::string& key) { return key == "csq" || key == "cops" || key == "networks"; }

struct SpecItem {
  std::string key;
  std::string value;
};

// The cable setting's key=value items; a piece without '=' after a key that takes commas
// continues that key's value.
bool SplitCableSpec(const std::string& spec, std::vector<SpecItem>* items, std::string* error) {
  std::stringstream pieces(spec);
  std::string piece;
  while (std::getline(pieces, piece, ',')) {
    const std::size_t equals = piece.find('=');
    // For "csq=18,3,baud=9600" the piece "3" joins csq to make "18,3", and "baud=9600" starts a
    // new item because it has an equals sign. This test precedes the one for empty pieces, so
    // doubled commas inside a network list survive.
    if (equals == std::string::npos && !items->empty() && TakesCommas(items->back().key)) {
      items->back().value += "," + piece;
      continue;
    }
    // Outside such lists, stray commas do no harm: "kind=4,,baud=9600" gives two items.
    if (piece.empty()) continue;
    if (equals == std::string::npos) {
      *error = "cable setting '" + piece + "' needs the form key=value";
      return false;
    }
    // The cut is at the first equals sign; later ones stay in the value.
    items->push_back({piece.substr(0, equals), piece.substr(equals + 1)});
  }
  // getline drops an empty last piece: "networks=...,(0,1)," keeps its comma.
  if (!spec.empty() && spec.back() == ',' && !items->empty() && TakesCommas(items->back().key)) {
    items->back().value += ",";
  }
  return true;
}

}  // namespace

bool ParseCableSpec(const std::string& spec, CableConfig* config, std::string* error) {
  *config = CableConfig{};
  bool kindGiven = false;
  std::vector<SpecItem> items;
  // The whole spec is split before any key is applied, so a malformed piece is reported ahead of a
  // bad value that stands earlier in the text.
  if (!SplitCableSpec(spec, &items, error)) return false;
  for (const SpecItem& item : items) {
    const std::string& key = item.key;
    const std::string& value = item.value;
    std::string why;
    if (!ApplyCableKey(key, value, config, &why)) {
      *error = why.empty() ? "bad value for " + key + ": '" + value + "'" : why;
      return false;
    }
    // The flag is needed because the config starts with defaults and cannot show by itself whether
    // a kind was named.
    kindGiven = kindGiven || key == "kind";
  }
  if (!kindGiven) {
    *error = "a cable needs kind=N";
    return false;
  }
  // Settings that depend on each other can only be judged once all items are in, so the keys may
  // come in any order.
  return ValidateCableConfig(*config, error);
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  // The option handlers below write through this reference and capture locals by reference, so the
  // table must not outlive this call.
  SimulatorOptions& options = parsed.options;
  const std::vector<ProgramOption> known = {
      ValueOption("--cable",
                  [&](const std::string& value, std::string* error) {
                    // Each use of the option fills its own config, and a spec that fails adds
                    // nothing to the list. The order of the options becomes the order of the
                    // cables.
                    CableConfig config;
                    std::string why;
                    if (!ParseCableSpec(value, &config, &why)) {
                      *error = "--cable " + value + ": " + why;
                      return false;
                    }
                    options.cables.push_back(config);
                    return true;
                  }),
      ValueOption("--usb-cable",
                  [&](const std::string& value, std::string* error) {
                    CableConfig config;
                    std::string why;
                    if (!ParseCableSpec(value, &config, &why)) {
                      *error = "--usb-cable " + value + ": " + why;
                      return false;
                    }
                    // The spec is parsed before the count is checked, so a second USB cable with a
                    // bad spec is reported for the spec.
                    if (!options.usbCables.empty()) {
                      *error = "--usb-cable: only one USB cable (the program serves one at a time)";
                      return false;
                    }
                    options.usbCables.push_back(config);
                    return true;
                  }),
      ValueOption(
          "--link-dir",
          [&](const std::string& value, std::string* error) {
            if (value.empty()) {
              *error = "--link-dir needs a folder";
              return false;
            }
            options.linkDir = value;
            return true;
          },
          "--link-dir needs a folder"),
      ValueOption(
          "--com-base",
          [&](const std::string& value, std::string* error) {
            long number = 0;
            if (!ParseNumber(value, 1, kMaxComNumber, &number)) {
              *error = "--com-base needs a COM number from 1 to 256";
              return false;
            }
            options.comBase = static_cast<int>(number);
            return true;
          },
          "--com-base needs a COM number from 1 to 256"),
      FlagOption("--trace", [&] { options.trace = true; }),
  };
  auto unknown = [](const std::string& argument) { return "unknown option '" + argument + "'"; };

  switch (ReadProgramOptions(args, known, unknown, &parsed.error)) {
    case OptionsRead::kHelp:
      // Help counts as success and returns before the checks below, so it works without any cable.
      // The caller has to look at help before it uses the options.
      parsed.help = true;
      parsed.ok = true;
      return parsed;
    case OptionsRead::kRefused:
      // ok is not set on this path; the reason is already in parsed.error.
      return parsed;
    case OptionsRead::kDone:
      break;
  }
  if (options.cables.empty() && options.usbCables.empty()) {
    parsed.error = "no cable given (--cable kind=N,version=D.DD or --usb-cable ...)";
    return parsed;
  }
  // The last cable's number is base + count - 1: base 256 with one cable just fits, while base 250
  // with eight cables would reach 257 and is refused. USB cables are not counted, as they take no
  // number from this range.
  if (options.comBase + static_cast<int>(options.cables.size()) - 1 > kMaxComNumber) {
    parsed.error = "the cables do not fit below COM256 from --com-base";
    return parsed;
  }
  parsed.ok = true;
  return parsed;
}

std::string UsageText() {
  return "usage: tavix-sim [--cable SPEC ...] [--usb-cable SPEC] [--link-dir DIR] [--com-base N] [--trace]\n"
         "\n"
         "Plays interface cables on pseudo-terminals until SIGINT or SIGTERM; one more on USB\n"
         "(0403:ECA8) inside a umockdev test bed, which programs reach when they run as\n"
         "UMOCKDEV_DIR=BED umockdev-wrapper PROGRAM (scripts/with-usb-cable.sh does it all).\n"
         "\n"
         "  --cable SPEC    one cable; SPEC is key=value,... with\n"
         "                    kind=N          1, 2, 3, 4, 7 or 8 (required)\n"
         "                    version=D.DD    firmware version (default 1.00)\n"
         "                    extended=0|1    extended version reply (default: all kinds but 1)\n"
         "                    mark=H|h        mark of the extended version reply (default H)\n"
         "                    hwtype=NN       hardware type byte in hex (default: the kind's)\n"
         "                    boot-id=HEX32   boot identity, 16 bytes in hex\n"
         "                    greeting=TEXT   loader greeting after '!' (\\xNN for bytes)\n"
         "                    modem=none|analog|isdn|gsm   modem behind 'M'\n"
         "                    name=TEXT       adapter name in the configuration\n"
         "                    baud=N          deliver bytes no faster than N baud (11 bits each)\n"
         "                    nak=N           answer the next N handshakes with '!'\n"
         "                    bad-bcc=N       send the next N replies with a wrong block check\n"
         "                    drop=N          send no reply to the next N commands\n"
         "                    delay=MS        wait MS milliseconds before every reply\n"
         "                    silent=0|1      answer nothing\n"
         "                  loaders (firmware update):\n"
         "                    loader-greeting=TEXT  the RAM loader's greeting (default 1.00)\n"
         "                    burn-time=MS    delay of the answer to a section's last block (default 100)\n"
         "                    loader-baud=N   pacing of the RAM loader's line while baud is set (default 19200)\n"
         "                    loader-nak=N    answer the next N loader frames or kind-1 blocks with '!'\n"
         "                    lose-byte=N     the N-th byte from the program is lost on the line\n"
         "                    corrupt-byte=N  the N-th byte from the program arrives changed\n"
         "                    lose-answer=N   the answers to the next N loader frames or blocks are lost\n"
         "                    corrupt-answer=N  the answers to the next N arrive changed\n"
         "                    restart-at-block=N     restart at the N-th program block\n"
         "                    power-loss-at-block=N  lose power at the N-th program block\n"
         "                    lost-after-loader=0|1  never answer again once the RAM loader starts\n"
         "                    refuse-at=HEX   refuse every loader read or write of the block at this address\n"
         "                  service commands and start:\n"
         "                    errors=HEX      the error report from reply byte 3 on ('C')\n"
         "                    bus=HEX16|old   bus settings bytes 4 to 11 ('G'); old: a firmware without 'G'\n"
         "                    functions=HEX34 function parameter bytes 5 to 21 ('F')\n"
         "                    start=firmware|wren|ppi  the program it starts in (wren: kind 7 only)\n"
         "                    ppi=wake|nak|silent  how a cable started in PPI mode comes back (default wake)\n"
         "                  parameter areas (AREA: modem, serial, network, access, mail, gsm; the keys repeat):\n"
         "                    locked-area=AREA  answer the area's query with status 1 (password protected)\n"
         "                                      and keep its saves out\n"
         "                    silent-area=AREA  answer neither query nor save of the area\n"
         "                    reply-repeats=N   send a reply the program refused (block check) up to N times again\n"
         "                  the GSM modem behind 'M' (modem=gsm; kind 4 has one):\n"
         "                    csq=RSSI,BER    signal quality and bit error rate (default 18,0)\n"
         "                    creg=N          registration status (default 1, 5 roaming)\n"
         "                    cops=TEXT       the answer to AT+COPS? after \"+COPS: \" (default 0,0,\"NAME\" of\n"
         "                                    the current network)\n"
         "                    networks=TEXT   the answer to AT+COPS=? after \"+COPS: \" (default two networks)\n"
         "                    smsc=NUMBER     the SMS centre on the SIM card (default +491710760000)\n"
         "                    creg-noise=N    the next N answers start with an unsolicited +CREG: line\n"
         "                    modem-delay=MS  every answer comes MS late; the adapter holds it until taken\n"
         "                  (cops, networks and smsc take \\xNN for bytes; csq, cops and networks may hold commas)\n"
         "  --usb-cable SPEC  the USB cable; SPEC as for --cable (baud is ignored: USB has\n"
         "                  no byte pacing); prints the test bed as ; UMOCKDEV_DIR=BED\n"
         "  --link-dir DIR  put a link DIR/cableN to each cable's pseudo-terminal\n"
         "  --com-base N    COM number of the first cable in the printed settings (default 1)\n"
         "  --trace         print what each cable does on stderr\n"
         "  --help          this text\n"
         "  --version       the program's name and version\n";
}

}  // namespace tavix::sim
