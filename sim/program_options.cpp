// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/program_options.h"

#include <cerrno>
#include <cstdlib>

namespace tavix::sim {
namespace {

// The first match wins, so of two options with the same name the later one is never reached. The
// pointer goes into the caller's list and is good only while that list stays unchanged.
const ProgramOption* FindOption(const std::vector<ProgramOption>& options, std::string_view name) {
  for (const ProgramOption& option : options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

}  // namespace

// The wrapper ignores both of its arguments and returns true, so a flag, once matched, cannot
// refuse.
ProgramOption FlagOption(std::string name, std::function<void()> set) {
  return {std::move(name), false,
          [set = std::move(set)](const std::string&, std::string*) {
            set();
            return true;
          },
          {}};
}

ProgramOption ValueOption(std::string name, std::function<bool(const std::string& value, std::string* error)> take,
                          std::string missingValue) {
  return {std::move(name), true, std::move(take), std::move(missingValue)};
}

OptionsRead ReadProgramOptions(const std::vector<std::string>& args, const std::vector<ProgramOption>& options,
                               const std::function<std::string(const std::string& argument)>& unknown,
                               std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& argument = args[i];
    if (argument == "--help" || argument == "-h") return OptionsRead::kHelp;

    std::string_view name = argument;
    std::string value;
    // Kept apart from value because "--name=" attaches an empty value, and that must not make the
    // reader take the next argument as well.
    bool valueAttached = false;
    if (argument.rfind("--", 0) == 0) {
      // The first '=' splits: "--cable=a=b" gives the name "--cable" and the value "a=b".
      if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
        name = std::string_view(argument).substr(0, equals);
        value = argument.substr(equals + 1);
        valueAttached = true;
      }
    }
    const ProgramOption* option = FindOption(options, name);
    if (!option || (valueAttached && !option->takesValue)) {
      *error = unknown(argument);
      return OptionsRead::kRefused;
    }
    if (option->takesValue && !valueAttached) {
      if (i + 1 >= args.size()) {
        *error = option->missingValue.empty() ? option->name + " needs a value" : option->missingValue;
        return OptionsRead::kRefused;
      }
      // Moving i on keeps the value from being read as an option in the next round.
      value = args[++i];
    }
    // Each option acts as soon as it is read, so those before a refused argument or a --help have
    // already taken effect.
    if (!option->take(value, error)) return OptionsRead::kRefused;
  }
  return OptionsRead::kDone;
}

bool ParseNumber(const std::string& text, long minimum, long maximum, long* value, int base) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol reports an overflow through errno but does not clear it on success, so an old error
  // would refuse a good number.
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, base);
  // An end still at the start means no digits were found; an end before the terminator means
  // trailing text, as in "12x". The caller's value is written only after all checks.
  if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < minimum || parsed > maximum) return false;
  *value = parsed;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHexBytes(std::string_view text, std::span<std::uint8_t> out) {
  if (text.size() != out.size() * 2) return false;
  for (char c : text) {
    if (HexDigit(c) < 0) return false;
  }
  // Written only once the whole text is known good, so a refused text changes nothing.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The high digit comes first: "1F" gives 1 << 4 | 15, which is 0x1F or 31.
    out[i] = static_cast<std::uint8_t>(HexDigit(text[2 * i]) << 4 | HexDigit(text[2 * i + 1]));
  }
  return true;
}

}  // namespace tavix::sim
