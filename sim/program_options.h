// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line mechanics that tavix-sim, tavix-sim-lan and tavix-fwgen share. Each
// program lists its options and words its own errors; this reads the arguments:
//   --name VALUE  or  --name=VALUE   an option with a value (the next argument is the
//                                    value even when it starts with "--")
//   --name                           a flag; "--name=VALUE" is no flag and so unknown
//   --help  or  -h                   stops reading: the program prints its usage
// Arguments are read in order, and the first that is refused ends the reading.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::sim {

struct ProgramOption {
  std::string name;  // with its dashes: "--cable"
  bool takesValue = false;
  // Takes the value (empty for a flag); false with *error set refuses it.
  std::function<bool(const std::string& value, std::string* error)> take;
  // The error when the value is missing; empty: "--name needs a value".
  std::string missingValue;
};

// A flag that calls set.
ProgramOption FlagOption(std::string name, std::function<void()> set);
// An option with a value; missingValue as in ProgramOption.
ProgramOption ValueOption(std::string name, std::function<bool(const std::string& value, std::string* error)> take,
                          std::string missingValue = {});

enum class OptionsRead { kDone, kHelp, kRefused };

// Reads args (without the program name). An argument that names no option, a
// positional one included, is refused with unknown(argument) as the error.
OptionsRead ReadProgramOptions(const std::vector<std::string>& args, const std::vector<ProgramOption>& options,
                               const std::function<std::string(const std::string& argument)>& unknown,
                               std::string* error);

// The whole text as a number in base (0: C's prefixes, "0x1F", "017") from minimum to
// maximum.
bool ParseNumber(const std::string& text, long minimum, long maximum, long* value, int base = 10);

// The value of a hexadecimal digit (either case); -1 for any other character.
int HexDigit(char c);

// Exactly two hexadecimal digits (either case) per byte of out; out is left alone
// when the text is refused.
bool ParseHexBytes(std::string_view text, std::span<std::uint8_t> out);

}  // namespace tavix::sim
