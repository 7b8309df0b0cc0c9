// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/desktop_arguments.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "core/command_line.h"

namespace tavix {
namespace {

bool HoldsOption(const std::string& arg) {
  return arg.find(options::kUpdateAll) != std::string::npos || arg.find(options::kNoPortix) != std::string::npos;
}

// The options QGuiApplication and QApplication take out of the command line, in the
// one-dash and two-dash forms they accept.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry", "geometry",
    "qwindowicon", "icon", "qwindowtitle", "title", "session", "display", "name", "style", "stylesheet", "visual"};
constexpr std::string_view kToolkitFlags[] = {"reverse", "nograb", "dograb", "widgetcount", "testability", "sync"};

// The option's name without one or two leading dashes; empty for no option.
std::string_view OptionName(std::string_view arg) {
  if (!arg.starts_with('-')) return {};
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  return arg;
}

bool IsIn(std::string_view name, std::span<const std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> WithoutToolkitOptions(const std::vector<std::string>& args) {
  std::vector<std::string> left;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = OptionName(args[i]);
    if (!name.empty() && IsIn(name, kToolkitOptionsWithValue)) {
      ++i;  // and its value
    } else if (name.empty() || !IsIn(name, kToolkitFlags)) {
      left.push_back(args[i]);
    }
  }
  return left;
}

DesktopArgumentsCheck CheckDesktopArguments(const std::vector<std::string>& args) {
  DesktopArgumentsCheck check;
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return {DesktopArguments::kHelp, {}};
    if (arg == "--version") return {DesktopArguments::kVersion, {}};
    if (arg.find(options::kLanFirmwareDir) != std::string::npos) break;
    if (!HoldsOption(arg) && check.verdict == DesktopArguments::kRun) check = {DesktopArguments::kUnknown, arg};
  }
  return check;
}

std::vector<std::string> ArgumentsAfterProgramName(int argc, const char* const* argv) {
  // Without arguments argv + 1 could lie past argv + argc, an invalid range.
  if (argc <= 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace tavix
