// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of tavix-fwgen.
#include "sim/fwgen/fwgen.h"

#include <functional>

#include "sim/program_options.h"

namespace tavix::fwgen {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Packs three decimal digits into one hexadecimal digit each; on failure *version keeps its old
// value.
bool ParseVersion(std::string_view text, std::uint32_t* version) {
  std::string digits;
  if (text.size() == 4 && text[1] == '.') {
    digits = std::string{text[0], text[2], text[3]};
  } else if (text.size() == 3) {
    // Three characters are taken as they stand, so "1.1" gets this far and is refused at its dot
    // by the digit test below.
    digits = std::string(text);
  } else {
    return false;
  }
  std::uint32_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    // Multiplying by 16 keeps each decimal digit in its own four bits: "112" goes 0x1, 0x11,
    // 0x112.
    value = value * 16 + static_cast<std::uint32_t>(c - '0');
  }
  *version = value;
  return true;
}

// All four pointers must be valid, as they are written without a null test. The option handlers
// write straight into *options and nothing here undoes that, so its content should not be used
// after a false result.
bool ParseArguments(const std::vector<std::string>& args, SFolderOptions* options, bool* help, std::string* error) {
  *help = false;
  // Each option's value error is also the error when the value is missing.
  auto option = [](std::string name, std::string refusal, std::function<bool(const std::string&)> take) {
    // The inner lambda holds copies of refusal and take, because the parameters of `option` are
    // gone by the time the table is read.
    return sim::ValueOption(
        std::move(name),
        [refusal, take](const std::string& value, std::string* why) {
          if (take(value)) return true;
          *why = refusal;
          return false;
        },
        refusal);
  };
  const std::vector<sim::ProgramOption> known = {
      sim::FlagOption("--masked", [&] { options->masked = true; }),
      sim::FlagOption("--crlf", [&] { options->crlf = true; }),
      option("--out", "--out needs a folder",
             [&](const std::string& value) {
               if (value.empty()) return false;
               options->outDir = value;
               return true;
             }),
      option("--kind", "--kind needs K=VERSION with K 0 to 8 and VERSION like 1.12 or 112",
             [&](const std::string& value) {
               // "K=VERSION" with one digit K.
               SKindVersion entry;
               // The length is tested first, so that both index accesses are in range. In "2=1.12"
               // the kind is '2' and the version text starts at index 2; "10=1.12" fails because
               // its second character is not '='.
               if (value.size() < 2 || value[1] != '=' || !IsDigit(value[0]) || value[0] > '8' ||
                   !ParseVersion(std::string_view(value).substr(2), &entry.version)) {
                 return false;
               }
               entry.kind = value[0] - '0';
               // Entries are appended in the order given, and a kind named twice stays in the list
               // twice.
               options->kinds.push_back(entry);
               return true;
             }),
      option("--history-from", "--history-from needs a version like 1.00 or 100",
             [&](const std::string& value) { return ParseVersion(value, &options->historyFrom); }),
      option("--boot-id", "--boot-id needs 8 hexadecimal digits",
             [&](const std::string& value) { return sim::ParseHexBytes(value, options->bootIdentity); }),
  };
  auto unknown = [](const std::string& argument) { return "unknown argument: " + argument; };

  switch (sim::ReadProgramOptions(args, known, unknown, error)) {
    case sim::OptionsRead::kHelp:
      *help = true;
      // Help returns before the check for --out, so --help works alone. The caller has to look at
      // *help before it uses the options, since the result is true here as well.
      return true;
    case sim::OptionsRead::kRefused:
      return false;
    case sim::OptionsRead::kDone:
      break;
  }
  // An empty --out value is refused by its handler, so this catches the case where the option was
  // not given at all.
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
         "  --crlf                  history files with CR LF line ends\n"
         "  --help                  this text\n"
         "  --version               the program's name and version\n";
}

}  // namespace tavix::fwgen
