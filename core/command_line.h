// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's raw command line and the options found in it. Options are found
// as case-sensitive substrings anywhere in the line, so "-UPDATE" counts as -UPD.
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

namespace options {
inline constexpr char kUpdateAll[] = "-UPD";
inline constexpr char kNoPortix[] = "-PORTIX";
inline constexpr char kLanFirmwareDir[] = "-BS=";
}  // namespace options

class CCommandLine {
 public:
  CCommandLine() = default;
  explicit CCommandLine(std::string raw) : raw_(std::move(raw)) {}
  // Joins the arguments after the program name with single blanks.
  static CCommandLine FromArgs(int argc, const char* const* argv);

  const std::string& Raw() const { return raw_; }

  // A name that does not start with '-' or a blank gets a leading '-'.
  bool HasOption(std::string_view name) const;

  // The directory given with -BS=: everything after it up to the end of the line.
  std::optional<std::string> LanFirmwareDirectory() const;

 private:
  std::string raw_;
};

}  // namespace tavix
