// The command line of tavix-fwgen.
#include "sim/fwgen/fwgen.h"

namespace tavix::fwgen {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexBytes(std::string_view text, BootIdentity* out) {
  if (text.size() != out->size() * 2) return false;
  for (std::size_t i = 0; i < out->size(); ++i) {
    int high = HexDigit(text[i * 2]);
    int low = HexDigit(text[i * 2 + 1]);
    if (high < 0 || low < 0) return false;
    (*out)[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

// "--name VALUE" or "--name=VALUE".
bool TakeValue(const std::vector<std::string>& args, std::size_t* i, std::string_view name, std::string* value) {
  const std::string& arg = args[*i];
  if (arg == name) {
    if (*i + 1 >= args.size()) return false;
    *value = args[++*i];
    return true;
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
    *value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool Matches(const std::string& arg, std::string_view name) {
  return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
}

}  // namespace

bool ParseVersion(std::string_view text, std::uint32_t* version) {
  std::string digits;
  if (text.size() == 4 && text[1] == '.') {
    digits = std::string{text[0], text[2], text[3]};
  } else if (text.size() == 3) {
    digits = std::string(text);
  } else {
    return false;
  }
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 16 + static_cast<std::uint32_t>(c - '0');
  }
  *version = value;
  return true;
}

bool ParseArguments(const std::vector<std::string>& args, SFolderOptions* options, bool* help, std::string* error) {
  *help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return true;
    } else if (arg == "--masked") {
      options->masked = true;
    } else if (arg == "--crlf") {
      options->crlf = true;
    } else if (Matches(arg, "--out")) {
      if (!TakeValue(args, &i, "--out", &value) || value.empty()) {
        *error = "--out needs a folder";
        return false;
      }
      options->outDir = value;
    } else if (Matches(arg, "--kind")) {
      std::size_t eq;
      SKindVersion entry;
      if (!TakeValue(args, &i, "--kind", &value) || (eq = value.find('=')) == std::string::npos || eq != 1 ||
          !IsDigit(value[0]) || value[0] > '8' || !ParseVersion(std::string_view(value).substr(eq + 1), &entry.version)) {
        *error = "--kind needs K=VERSION with K 0 to 8 and VERSION like 1.12 or 112";
        return false;
      }
      entry.kind = value[0] - '0';
      options->kinds.push_back(entry);
    } else if (Matches(arg, "--history-from")) {
      if (!TakeValue(args, &i, "--history-from", &value) || !ParseVersion(value, &options->historyFrom)) {
        *error = "--history-from needs a version like 1.00 or 100";
        return false;
      }
    } else if (Matches(arg, "--boot-id")) {
      if (!TakeValue(args, &i, "--boot-id", &value) || !ParseHexBytes(value, &options->bootIdentity)) {
        *error = "--boot-id needs 8 hexadecimal digits";
        return false;
      }
    } else {
      *error = "unknown argument: " + arg;
      return false;
    }
  }
  if (options->outDir.empty()) {
    *error = "--out DIR is required";
    return false;
  }
  return true;
}

std::string UsageText() {
  return "usage: tavix-fwgen --out DIR [--kind K=VERSION ...] [--masked] [--history-from VERSION]\n"
         "                   [--boot-id HEX8] [--crlf]\n"
         "Writes a complete firmware folder (BS) for the device kinds.\n"
         "  --out DIR               the folder to write (created if missing)\n"
         "  --kind K=VERSION        kind 0 to 8 at a version like 1.12 or 112; repeat for more kinds.\n"
         "                          Without --kind: kinds 1 to 8 at 1.12. Kind 0 writes the program's\n"
         "                          own history Version.txt one folder above DIR.\n"
         "  --masked                store the check values XORed with the shared mask\n"
         "  --history-from VERSION  the oldest version in the history files (default 1.00)\n"
         "  --boot-id HEX8          the boot loader identity at 0x2FF8 (default 52563031, \"RV01\")\n"
         "  --crlf                  history files with CR LF line ends\n";
}

}  // namespace tavix::fwgen
