// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/command_line.h"

namespace tavix {

CCommandLine CCommandLine::FromArgs(int argc, const char* const* argv) {
  std::string raw;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) raw += ' ';
    raw += argv[i];
  }
  return CCommandLine(std::move(raw));
}

bool CCommandLine::HasOption(std::string_view name) const {
  if (raw_.empty() || name.empty()) return false;
  std::string wanted(name);
  if (wanted.front() != '-' && wanted.front() != ' ') wanted.insert(wanted.begin(), '-');
  return raw_.find(wanted) != std::string::npos;
}

std::optional<std::string> CCommandLine::LanFirmwareDirectory() const {
  std::size_t at = raw_.find(options::kLanFirmwareDir);
  if (at == std::string::npos) return std::nullopt;
  // Later options belong to the directory too: "-BS=/fw -UPD" gives "/fw -UPD". This also keeps
  // blanks in a folder name.
  std::string dir = raw_.substr(at + std::string_view(options::kLanFirmwareDir).size());
  if (dir.empty()) return std::nullopt;
  return dir;
}

}  // namespace tavix
