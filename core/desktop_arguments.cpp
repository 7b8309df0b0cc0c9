#include "core/desktop_arguments.h"

#include "core/command_line.h"

namespace tavix {
namespace {

bool HoldsOption(const std::string& arg) {
  return arg.find(options::kUpdateAll) != std::string::npos || arg.find(options::kNoPortix) != std::string::npos;
}

}  // namespace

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
  if (argc <= 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace tavix
